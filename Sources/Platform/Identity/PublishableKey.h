#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace korvane::platform {

// The base address of the identity service's API for clients named by a publishable key
// ("pk_live_" or "pk_test_", then the base64 of "<host>$"): "https://<host>/v1", or plain http for a
// loopback host. None when the key does not parse.
std::optional<QUrl> identityServiceUrl(const QString &publishableKey);

} // namespace korvane::platform
