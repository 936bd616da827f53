// The application over the real identity client, against fakes of the identity service and of the
// monitoring service: signing in through the hosted page, a restart, sign-out, and a session that the
// identity service ends.

#include "ModelRig.h"
#include "Platform/Identity/FrontendIdentityClient.h"
#include "Support/FakeIdentityService.h"
#include "Support/FakeSecretStore.h"
#include "Support/StandInBrowser.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;
using Reason = StateModel::SignedOutReason;

namespace {

const QString keychainService = QStringLiteral("com.korvane.KorvaneBar.session");

class IdentityRoadTest : public ::testing::Test
{
protected:
    IdentityRoadTest()
    {
        environment.insert(QStringLiteral("KORVANE_API_URL"), api.url().toString());
        environment.insert(QStringLiteral("KORVANE_CLERK_KEY"), identityService.publishableKey());
        api.answer("GET", summaryPath, {200, upSummary});
        api.answer("GET", outagesPath, {200, noOutages});
    }

    // A start of the application: a new identity client and model over the same settings and secrets.
    StateModel &start()
    {
        model.reset();
        identity = std::make_unique<platform::FrontendIdentityClient>(
            &platform.network, &secrets, &platform.settings, &browser, &platform.clock);
        platform::Ports ports = platform.ports();
        ports.identity = identity.get();
        ports.urls = &browser;
        model = std::make_unique<StateModel>(ports, environment);
        return *model;
    }

    bool reached(const Phase &phase) const
    {
        return waitUntil([&] { return model->phase() == phase; });
    }

    // Clicks Sign in, and has the browser pick Ada on the hosted page and hand the callback back.
    void signIn()
    {
        const qsizetype opened = browser.opened.size();
        model->signIn();
        ASSERT_TRUE(waitUntil([&] { return browser.opened.size() > opened; }));
        identity->handleCallback(browser.signIn(browser.opened.last(), QStringLiteral("user_ada")));
        ASSERT_TRUE(reached(Phase::live()));
    }

    FakeIdentityService identityService{{{QStringLiteral("user_ada"),
                                          QStringLiteral("Ada"),
                                          {{QStringLiteral("org_shop"), QStringLiteral("Shop")}}}}};
    FakeService api;
    FakePlatform platform;
    FakeSecretStore secrets;
    StandInBrowser browser;
    QProcessEnvironment environment;
    std::unique_ptr<platform::FrontendIdentityClient> identity;
    std::unique_ptr<StateModel> model;
};

} // namespace

TEST_F(IdentityRoadTest, signsInThroughTheHostedPageRestartsSignedInAndSignsOut)
{
    start();
    ASSERT_TRUE(reached(Phase::signedOut(Reason::none)));
    EXPECT_TRUE(api.requests().isEmpty());

    signIn();
    EXPECT_EQ(model->organizationName(), QStringLiteral("Shop"));
    const auto reads = api.requests();
    ASSERT_EQ(reads.size(), 2);
    // Each read asks for its own session token; both are the identity service's.
    for (const auto &read : reads)
        EXPECT_TRUE(read.headers.value("authorization").startsWith("Bearer ey")) << read.path.toStdString();

    const qsizetype pagesOpened = browser.opened.size();
    start();
    ASSERT_TRUE(reached(Phase::live()));
    EXPECT_EQ(browser.opened.size(), pagesOpened);
    EXPECT_EQ(identityService.http().requestsTo(QStringLiteral("/v1/client/hosted_auth")).size(), 1);

    model->signOut();
    ASSERT_TRUE(reached(Phase::signedOut(Reason::none)));
    EXPECT_FALSE(secrets.secret(keychainService, QStringLiteral("client")));
    start();
    EXPECT_TRUE(reached(Phase::signedOut(Reason::none)));
}

TEST_F(IdentityRoadTest, aSessionTheServiceEndedSignsOutWithTheReason)
{
    // Tokens that never outlive the 10-second buffer, so every refresh asks the identity service.
    identityService.setTokenLifetime(10s);
    start();
    ASSERT_TRUE(reached(Phase::signedOut(Reason::none)));
    signIn();
    const QStringList sessions = identityService.activeSessionIds();
    ASSERT_EQ(sessions.size(), 1);

    identityService.endSession(sessions.first());
    platform.clock.advance(60s);
    EXPECT_TRUE(reached(Phase::signedOut(Reason::sessionEnded)));
    EXPECT_TRUE(model->organizations().isEmpty());
}
