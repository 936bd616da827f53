#include "Platform/Identity/SignInCallback.h"

#include <QStringList>
#include <QUrlQuery>

namespace korvane::platform {
namespace {

std::optional<QString> onlyValue(const QUrlQuery &query, const QString &name)
{
    const QStringList values = query.allQueryItemValues(name, QUrl::FullyDecoded);
    if (values.size() != 1 || values.front().isEmpty())
        return std::nullopt;
    return values.front();
}

} // namespace

std::optional<SignInCallback> readSignInCallback(const QUrl &url, const QString &scheme)
{
    // Qt lower-cases schemes, and schemes are case-insensitive anyway.
    if (scheme.isEmpty() || url.scheme().compare(scheme, Qt::CaseInsensitive) != 0 ||
        url.host() != QLatin1StringView("callback"))
        return std::nullopt;
    const QUrlQuery query(url);
    auto state = onlyValue(query, QStringLiteral("state"));
    auto nonce = onlyValue(query, QStringLiteral("rotating_token_nonce"));
    auto sessionId = onlyValue(query, QStringLiteral("created_session_id"));
    if (!state || !nonce || !sessionId)
        return std::nullopt;
    return SignInCallback{std::move(*state), std::move(*nonce), std::move(*sessionId)};
}

} // namespace korvane::platform
