#include "Platform/Identity/SignInCallback.h"

#include <gtest/gtest.h>

using namespace korvane::platform;

TEST(SignInCallbackTest, takesOnlyACallbackWithEachItemOnceAndFilled)
{
    struct Case
    {
        const char *url;
        bool taken;
    };
    const Case cases[] = {
        {"com.korvane.korvanebar://callback?state=s&rotating_token_nonce=n&created_session_id=sess", true},
        {"COM.Korvane.KorvaneBar://callback?state=s&rotating_token_nonce=n&created_session_id=sess", true},
        {"com.korvane.korvanebar://callback?created_session_id=sess&extra=1&rotating_token_nonce=n&state=s",
         true},
        {"com.korvane.korvanebar://callback?rotating_token_nonce=n&created_session_id=sess", false},
        {"com.korvane.korvanebar://callback?state=s&state=s&rotating_token_nonce=n&created_session_id=sess",
         false},
        {"com.korvane.korvanebar://callback?state=s&created_session_id=sess", false},
        {"com.korvane.korvanebar://"
         "callback?state=s&rotating_token_nonce=n&rotating_token_nonce=m&created_session_id=sess",
         false},
        {"com.korvane.korvanebar://callback?state=s&rotating_token_nonce=&created_session_id=sess", false},
        {"com.korvane.korvanebar://callback?state=s&rotating_token_nonce=n", false},
        {"com.korvane.korvanebar://elsewhere?state=s&rotating_token_nonce=n&created_session_id=sess", false},
        {"https://callback?state=s&rotating_token_nonce=n&created_session_id=sess", false},
    };
    const QString scheme = QStringLiteral("com.korvane.KorvaneBar");
    for (const Case &c : cases) {
        const auto callback = readSignInCallback(QUrl(QString::fromLatin1(c.url)), scheme);
        EXPECT_EQ(callback.has_value(), c.taken) << c.url;
        if (callback && c.taken) {
            EXPECT_EQ(callback->state, QStringLiteral("s"));
            EXPECT_EQ(callback->rotatingTokenNonce, QStringLiteral("n"));
            EXPECT_EQ(callback->createdSessionId, QStringLiteral("sess"));
        }
    }
}

TEST(SignInCallbackTest, decodesItems)
{
    const auto callback = readSignInCallback(
        QUrl(QStringLiteral(
            "com.korvane.korvanebar://callback?state=a%2Bb&rotating_token_nonce=n%3D&created_session_id=s")),
        QStringLiteral("com.korvane.KorvaneBar"));
    ASSERT_TRUE(callback);
    EXPECT_EQ(callback->state, QStringLiteral("a+b"));
    EXPECT_EQ(callback->rotatingTokenNonce, QStringLiteral("n="));
}
