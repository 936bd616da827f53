#include "Platform/Identity/PublishableKey.h"

#include "Platform/Identity/ServiceUrl.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>

namespace korvane::platform {
namespace {

template <typename Text>
bool isAscii(const Text &text)
{
    return std::all_of(text.begin(), text.end(), [](auto c) { return uchar(c) < 0x80; });
}

std::optional<QString> decodedHost(const QString &encoded)
{
    if (encoded.isEmpty() || !isAscii(encoded.toUtf8()))
        return std::nullopt;
    const auto decoding = QByteArray::fromBase64Encoding(
        encoded.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoding || !isAscii(decoding.decoded))
        return std::nullopt;
    const QString text = QString::fromLatin1(decoding.decoded);
    if (text.count(QLatin1Char('$')) != 1 || !text.endsWith(QLatin1Char('$')))
        return std::nullopt;
    return text.chopped(1);
}

} // namespace

std::optional<QUrl> identityServiceUrl(const QString &publishableKey)
{
    const QStringList parts = publishableKey.split(QLatin1Char('_'));
    if (parts.size() != 3 || parts[0] != QLatin1StringView("pk") ||
        (parts[1] != QLatin1StringView("live") && parts[1] != QLatin1StringView("test")))
        return std::nullopt;
    const std::optional<QString> host = decodedHost(parts[2]);
    if (!host || host->isEmpty())
        return std::nullopt;

    // Parsed once as https only to learn the host name; a loopback host is then reached over http.
    QUrl url(QStringLiteral("https://%1/v1").arg(*host), QUrl::StrictMode);
    if (!url.isValid() || url.path() != QLatin1StringView("/v1") || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const bool loopback = isLoopbackHost(url.host());
    // A real identity service host is a domain name; the loopback names are the only ones without a dot.
    if (!loopback && !host->contains(QLatin1Char('.')))
        return std::nullopt;
    if (loopback)
        url.setScheme(QStringLiteral("http"));
    if (!isAllowedServiceUrl(url))
        return std::nullopt;
    return url;
}

} // namespace korvane::platform
