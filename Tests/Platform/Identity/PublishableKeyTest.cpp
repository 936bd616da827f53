#include "Platform/Identity/PublishableKey.h"

#include <gtest/gtest.h>

using namespace korvane::platform;

namespace {

QString key(const char *prefix, const char *decoded, bool padded = true)
{
    const auto options =
        padded ? QByteArray::Base64Encoding : QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;
    return QString::fromLatin1(prefix) + QString::fromLatin1(QByteArray(decoded).toBase64(options));
}

} // namespace

TEST(PublishableKeyTest, namesTheIdentityServiceOrNothing)
{
    struct Case
    {
        const char *what;
        QString key;
        std::optional<QUrl> expected;
    };
    const QUrl production(QStringLiteral("https://accounts.example.com/v1"));
    const Case cases[] = {
        {"live, padded", key("pk_live_", "accounts.example.com$"), production},
        {"live, unpadded", key("pk_live_", "accounts.example.com$", false), production},
        {"test, padded", key("pk_test_", "accounts.example.com$"), production},
        {"test, unpadded", key("pk_test_", "accounts.example.com$", false), production},
        {"test with a port", key("pk_test_", "accounts.example.dev:8443$"),
         QUrl(QStringLiteral("https://accounts.example.dev:8443/v1"))},
        {"loopback address", key("pk_test_", "127.0.0.1:4010$"),
         QUrl(QStringLiteral("http://127.0.0.1:4010/v1"))},
        {"loopback IPv6", key("pk_test_", "[::1]:4010$"), QUrl(QStringLiteral("http://[::1]:4010/v1"))},
        {"localhost", key("pk_test_", "localhost:4010$"), QUrl(QStringLiteral("http://localhost:4010/v1"))},
        {"a loopback look-alike", key("pk_test_", "127.0.0.1.example.com$"),
         QUrl(QStringLiteral("https://127.0.0.1.example.com/v1"))},
        {"two dollars", key("pk_live_", "accounts.example.com$$"), std::nullopt},
        {"a dollar inside", key("pk_live_", "accounts.exa$mple.com$"), std::nullopt},
        {"no dollar", key("pk_live_", "accounts.example.com"), std::nullopt},
        {"no dot", key("pk_live_", "intranet$"), std::nullopt},
        {"non-base64", QStringLiteral("pk_test_YWNjb3Vu*HMuZXhhbXBsZS5jb20k"), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"prefix only", QStringLiteral("pk_test_"), std::nullopt},
        {"a secret key", key("sk_test_", "accounts.example.com$"), std::nullopt},
        {"another environment", key("pk_prod_", "accounts.example.com$"), std::nullopt},
        {"an extra part", key("pk_test_", "accounts.example.com$") + QStringLiteral("_x"), std::nullopt},
        {"user info", key("pk_live_", "user@accounts.example.com$"), std::nullopt},
        {"a path", key("pk_live_", "accounts.example.com/evil$"), std::nullopt},
        {"a query", key("pk_live_", "accounts.example.com?x=1$"), std::nullopt},
        {"a space", key("pk_live_", "accounts example.com$"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(identityServiceUrl(c.key), c.expected) << c.what;
}
