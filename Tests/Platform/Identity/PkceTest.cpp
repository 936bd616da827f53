#include "Platform/Identity/Pkce.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace korvane::platform;

TEST(PkceTest, challengeIsTheS256OfTheVerifier)
{
    // The example of RFC 7636, appendix B.
    EXPECT_EQ(pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(PkceTest, pairsAndStatesAreFreshUnpaddedBase64Url)
{
    const QRegularExpression base64Url(QStringLiteral("^[A-Za-z0-9_-]+$"));
    const PkcePair first = makePkcePair();
    const PkcePair second = makePkcePair();
    EXPECT_EQ(first.verifier.size(), 43); // 32 bytes
    EXPECT_TRUE(base64Url.match(QString::fromLatin1(first.verifier)).hasMatch());
    EXPECT_EQ(first.challenge, pkceChallenge(first.verifier));
    EXPECT_NE(first.verifier, second.verifier);

    const QByteArray state = makeSignInState();
    EXPECT_EQ(state.size(), 22); // 16 bytes
    EXPECT_TRUE(base64Url.match(QString::fromLatin1(state)).hasMatch());
    EXPECT_NE(state, makeSignInState());
}
