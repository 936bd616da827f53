#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace korvane::platform {

// What the browser hands back at the end of a hosted sign-in: "<scheme>://callback?state=…&
// rotating_token_nonce=…&created_session_id=…".
struct SignInCallback
{
    QString state;
    QString rotatingTokenNonce;
    QString createdSessionId;
};

// The callback's items, or none when the URL is no callback for the scheme (compared without regard
// to case) or one of its items is missing, empty or given twice.
std::optional<SignInCallback> readSignInCallback(const QUrl &url, const QString &scheme);

} // namespace korvane::platform
