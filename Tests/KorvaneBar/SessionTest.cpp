#include "KorvaneBar/Session.h"

#include "Support/Await.h"
#include "Support/FakeApplicationInfo.h"
#include "Support/FakeIdentityClient.h"

#include <QLocale>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace korvane::bar;
using namespace korvane::testing;
using Organization = korvane::platform::IdentityClient::Organization;
using Call = FakeIdentityClient::Call;

namespace {

QList<Organization> named(std::initializer_list<const char *> names)
{
    QList<Organization> organizations;
    for (const char *name : names)
        organizations.append(
            Organization{QStringLiteral("org_%1").arg(organizations.size()), QString::fromUtf8(name)});
    return organizations;
}

QStringList namesOf(const QList<OrganizationChoice> &choices)
{
    QStringList names;
    for (const auto &choice : choices)
        names.append(choice.name);
    return names;
}

class SessionTest : public ::testing::Test
{
protected:
    FakeIdentityClient identity;
    FakeApplicationInfo application;
    Session session{identity, application};
};

} // namespace

TEST_F(SessionTest, configuresTheClientWithTheKeyFromTheEnvironmentEvenWhenEmpty)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("KORVANE_CLERK_KEY"), QString());
    session.configure(environment, QStringLiteral("com.korvane.KorvaneBar"));

    const auto setup = identity.setup();
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->publishableKey, QString());
    EXPECT_EQ(setup->redirectUrl, QStringLiteral("com.korvane.KorvaneBar://callback"));
    EXPECT_EQ(setup->callbackScheme, QStringLiteral("com.korvane.KorvaneBar"));
    EXPECT_EQ(setup->keychainService, QStringLiteral("com.korvane.KorvaneBar.session"));
}

TEST_F(SessionTest, usesTheBuiltInKeyWhenTheEnvironmentHasNone)
{
    session.configure(QProcessEnvironment(), QString());

    const auto setup = identity.setup();
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->publishableKey, Session::builtInPublishableKey());
    EXPECT_TRUE(setup->publishableKey.startsWith(QStringLiteral("pk_live_")));
    EXPECT_EQ(setup->publishableKey.size(), 35);
    EXPECT_EQ(setup->redirectUrl, QStringLiteral("://callback"));
    EXPECT_EQ(setup->callbackScheme, QString());
}

TEST_F(SessionTest, sortsByNameIgnoringCaseAndKeepsTheServicesOrderForEqualNames)
{
    const struct
    {
        std::initializer_list<const char *> answer;
        QStringList expected;
    } cases[] = {
        {{"beta", "Alpha", "alpha"},
         {QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("beta")}},
        {{"alpha", "beta", "Alpha"},
         {QStringLiteral("alpha"), QStringLiteral("Alpha"), QStringLiteral("beta")}},
    };
    identity.signInAs(QStringLiteral("sess_1"));
    const QLocale previous;
    for (const char *locale : {"C", "en_US", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const auto &testCase : cases) {
            SCOPED_TRACE(locale);
            identity.memberships = named(testCase.answer);
            const auto listing = finish(session.organizations());
            ASSERT_TRUE(listing.succeeded());
            EXPECT_EQ(namesOf(*listing.value), testCase.expected);
        }
    }
    QLocale::setDefault(previous);
}

// The order is the panel's language's, English or German, whatever the process locale: in a C session
// Qt would compare code points, and a Swedish one ranks "Ä" after "z".
TEST_F(SessionTest, sortsAccentedNamesWithTheirBaseLetterInThePanelsLanguage)
{
    identity.signInAs(QStringLiteral("sess_1"));
    identity.memberships = named({"zeta", "\u00c4rzte Nord", "alpha", "\u00f6ko", "Oslo", "\u00e4rzte Nord"});
    const QStringList expected = {QStringLiteral("alpha"),
                                  QStringLiteral("\u00c4rzte Nord"),
                                  QStringLiteral("\u00e4rzte Nord"),
                                  QStringLiteral("\u00f6ko"),
                                  QStringLiteral("Oslo"),
                                  QStringLiteral("zeta")};
    const QLocale previous;
    for (const char *processLocale : {"C", "sv_SE", "de_DE", "en_US"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(processLocale)));
        for (const QStringList &languages :
             {QStringList{QStringLiteral("en-US")}, QStringList{QStringLiteral("de-DE")},
              QStringList{QStringLiteral("sv-SE")}, QStringList{}}) {
            SCOPED_TRACE(std::string(processLocale) + " / " + languages.join(u',').toStdString());
            application.languages = languages;
            const auto listing = finish(session.organizations());
            ASSERT_TRUE(listing.succeeded());
            EXPECT_EQ(namesOf(*listing.value), expected);
        }
    }
    QLocale::setDefault(previous);
}

TEST_F(SessionTest, asksForTheFirstHundredMembershipsOnly)
{
    identity.signInAs(QStringLiteral("sess_1"));
    for (int i = 0; i < 150; ++i)
        identity.memberships.append(Organization{QStringLiteral("org_%1").arg(i),
                                                 QStringLiteral("Org %1").arg(i, 3, 10, QLatin1Char('0'))});

    const auto listing = finish(session.organizations());

    ASSERT_TRUE(listing.succeeded());
    EXPECT_EQ(listing.value->size(), 100);
    EXPECT_EQ(listing.value->constLast().id, QStringLiteral("org_99"));
    ASSERT_EQ(identity.calls().size(), 1);
    EXPECT_EQ(identity.calls().constFirst().arguments,
              QStringList({QStringLiteral("1"), QStringLiteral("100")}));
}

TEST_F(SessionTest, listsNothingWithoutAskingWhenNobodyIsSignedIn)
{
    identity.memberships = named({"Acme"});

    const auto listing = finish(session.organizations());

    ASSERT_TRUE(listing.succeeded());
    EXPECT_TRUE(listing.value->isEmpty());
    EXPECT_TRUE(identity.calls().isEmpty());
}

TEST_F(SessionTest, passesTheClientsFailuresOn)
{
    identity.signInAs(QStringLiteral("sess_1"));
    identity.membershipsFail = true;
    identity.activationFails = true;

    EXPECT_TRUE(finish(session.organizations()).otherError);
    EXPECT_TRUE(finish(session.activate(QStringLiteral("org_1"))).otherError);
    EXPECT_TRUE(finish(session.signIn()).otherError);
}

TEST_F(SessionTest, activatesInTheCurrentSessionAndSendsNothingWithoutOne)
{
    EXPECT_TRUE(finish(session.activate(QStringLiteral("org_1"))).succeeded());
    EXPECT_TRUE(identity.calls().isEmpty());

    identity.signInAs(QStringLiteral("sess_7"));
    identity.memberships = named({"Acme"});
    EXPECT_TRUE(finish(session.activate(QStringLiteral("org_0"))).succeeded());

    ASSERT_EQ(identity.count(Call::setActiveOrganization), 1);
    EXPECT_EQ(identity.calls().constLast().arguments,
              QStringList({QStringLiteral("sess_7"), QStringLiteral("org_0")}));
    EXPECT_EQ(session.organizationId(), QStringLiteral("org_0"));
    EXPECT_EQ(session.organizationName(), QStringLiteral("Acme"));
}

TEST_F(SessionTest, hasNoOrganizationWhenTheSessionHasNoneActive)
{
    identity.signInAs(QStringLiteral("sess_1"));

    EXPECT_EQ(session.organizationId(), std::nullopt);
    EXPECT_EQ(session.organizationName(), std::nullopt);
}
