#pragma once

#include "Platform/MotionPreference.h"

#include <QDBusConnection>
#include <QObject>

#include <array>
#include <optional>

namespace korvane::platform {

// Reads the desktop's wish for less motion through the settings portal, and follows its changes.
// The first of these that the portal knows decides: the appearance's "reduced-motion", GNOME's
// "enable-animations", KDE's "AnimationDurationFactor". False while none is known.
class PortalMotionPreference : public QObject, public MotionPreference
{
    Q_OBJECT

public:
    // The session bus in the application; tests pass a private one.
    explicit PortalMotionPreference(QDBusConnection bus, QObject *parent = nullptr);

    bool reduceMotion() const override;

private:
    // Each source's verdict, in order of precedence; none while the portal has not told it.
    std::array<std::optional<bool>, 3> m_reduce;
};

} // namespace korvane::platform
