#pragma once

#include <QString>
#include <QUrl>

namespace korvane::platform {

// 127.0.0.1, ::1 or localhost, as QUrl::host() gives them.
bool isLoopbackHost(const QString &host);

// Whether the identity service may be reached at the URL: https, or plain http to a loopback host for
// local development, and never with user info.
bool isAllowedServiceUrl(const QUrl &url);

} // namespace korvane::platform
