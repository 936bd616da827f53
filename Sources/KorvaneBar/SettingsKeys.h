#pragma once

#include <QString>

// The application's stored settings.
namespace korvane::bar::settingsKeys {

inline const QString pushOn = QStringLiteral("push.on");
inline const QString deviceId = QStringLiteral("push.deviceId");

} // namespace korvane::bar::settingsKeys
