#include "Platform/Identity/SendableToken.h"

#include <QString>

#include <gtest/gtest.h>

using namespace korvane::platform;

TEST(SendableTokenTest, takesOnlyWhatAHeaderValueCarriesUnchanged)
{
    const struct
    {
        const char16_t *token;
        bool sendable;
    } cases[] = {
        {u"eyJhbGciOiJSUzI1NiJ9.eyJzaWQiOiJzZXNzXzEifQ.c2ln", true},
        {u"Bearer abc", true},
        {u"!#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", true},
        {u"abc\r\nX-Injected: yes", false},
        {u"abc\nX-Injected: yes", false},
        {u"abc\rdef", false},
        {u"abc\tdef", false},
        {u"abc\x7f", false},
        {u"abc\u0085def", false},
        {u"\u00c4rzte", false},
        {u"abc\u2028def", false},
        {u"", false},
        {u" abc", false},
        {u"abc ", false},
    };
    for (const auto &c : cases) {
        const QString token = QString::fromUtf16(c.token);
        EXPECT_EQ(isSendableToken(token), c.sendable) << token.toStdString();
    }
    EXPECT_FALSE(isSendableToken(QStringLiteral("abc") + QChar(u'\0') + QStringLiteral("def")));
}
