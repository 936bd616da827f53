// The application over the real identity client, against fakes of the identity service and of the
// monitoring service, with a secret store that answers later, as a keyring over D-Bus does: signing
// in through the hosted page, restarts whatever the keyring or the identity service did meanwhile,
// sign-out, two sign-in clicks, tokens that cannot be sent, and the requests that refreshes and
// refusals cost.

#include "KorvaneBar/ModelRig.h"
#include "Platform/Identity/ClientTokenStore.h"
#include "Platform/Identity/IdentityServiceClient.h"
#include "Support/FakeIdentityService.h"
#include "Support/FakeSecretStore.h"
#include "Support/StandInBrowser.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;
using Reason = StateModel::SignedOutReason;
using Answers = FakeSecretStore::Answers;

namespace {

const QString keychainService = QStringLiteral("com.korvane.KorvaneBar.session");
const QString ada = QStringLiteral("user_ada"); // a member of Shop
const QString bo = QStringLiteral("user_bo");   // in no organization

class IdentityRoad
{
public:
    IdentityRoad()
    {
        environment.insert(QStringLiteral("KORVANE_API_URL"), api.url().toString());
        environment.insert(QStringLiteral("KORVANE_CLERK_KEY"), identityService.publishableKey());
        api.answer("GET", summaryPath, {200, upSummary});
        api.answer("GET", outagesPath, {200, noOutages});
        secrets.setAnswers(Answers::later);
    }

    ~IdentityRoad() { secrets.drain(); }

    // A start of the application: a new identity client and model over the same settings and secrets.
    StateModel &start()
    {
        model.reset();
        identity.reset();
        identity = std::make_unique<platform::IdentityServiceClient>(
            &platform.network, &secrets, &platform.settings, &browser, &platform.clock);
        platform::Ports ports = platform.ports();
        ports.identity = identity.get();
        ports.urls = &browser;
        model = std::make_unique<StateModel>(ports, environment);
        QObject::connect(model.get(), &StateModel::phaseChanged, model.get(),
                         [this] { phases.append(model->phase()); });
        return *model;
    }

    bool reached(const Phase &phase) const
    {
        return waitUntil([&] { return model->phase() == phase; });
    }

    // Clicks Sign in; the browser picks the user on the hosted page and hands the callback back.
    [[nodiscard]] bool signIn(const QString &userId = ada)
    {
        const qsizetype opened = browser.opened.size();
        model->signIn();
        if (!waitUntil([&] { return browser.opened.size() > opened; }))
            return false;
        identity->handleCallback(browser.signIn(browser.opened.last(), userId));
        return reached(userId == ada ? Phase::live() : Phase::noOrganization());
    }

    // A first start, signed out, and a sign-in.
    [[nodiscard]] bool startSignedIn(const QString &userId = ada)
    {
        start();
        return reached(Phase::signedOut(Reason::none)) && signIn(userId);
    }

    qsizetype identityRequestsTo(const QString &path) const
    {
        return identityService.http().requestsTo(path).size();
    }
    qsizetype membershipRequests() const
    {
        return identityRequestsTo(QStringLiteral("/v1/me/organization_memberships"));
    }
    qsizetype tokenRequests() const
    {
        return identityRequestsTo(FakeIdentityService::tokensPath(identity->sessionId().value_or(QString())));
    }
    qsizetype apiRequests() const { return api.requests().size(); }
    QStringList authorizationsSince(qsizetype from) const
    {
        QStringList sent;
        for (const auto &request : api.requests().mid(from))
            sent.append(QString::fromLatin1(request.headers.value("authorization")));
        return sent;
    }
    // The next poll is a whole pause away and nothing else waits on the clock.
    bool pausing() const
    {
        return platform.clock.sleeperCount() == 1 &&
               platform.clock.nextDue() == FakeClock::Duration(StateModel::pollInterval);
    }

    FakeIdentityService identityService{
        {{ada, QStringLiteral("Ada"), {{QStringLiteral("org_shop"), QStringLiteral("Shop")}}},
         {bo, QStringLiteral("Bo"), {}}}};
    FakeService api;
    FakePlatform platform;
    FakeSecretStore secrets;
    StandInBrowser browser;
    QProcessEnvironment environment;
    std::unique_ptr<platform::IdentityServiceClient> identity;
    std::unique_ptr<StateModel> model;
    // Every phase the model has shown.
    QList<Phase> phases;
};

} // namespace

TEST(IdentityRoadTest, signsInThroughTheHostedPageRestartsSignedInAndSignsOut)
{
    IdentityRoad road;
    road.start();
    ASSERT_TRUE(road.reached(Phase::signedOut(Reason::none)));
    EXPECT_TRUE(road.api.requests().isEmpty());

    ASSERT_TRUE(road.signIn());
    EXPECT_EQ(road.model->organizationName(), QStringLiteral("Shop"));
    const auto reads = road.api.requests();
    ASSERT_EQ(reads.size(), 2);
    // Both reads carry the identity service's session token, which one request fetched.
    EXPECT_TRUE(reads[0].headers.value("authorization").startsWith("Bearer ey"));
    EXPECT_EQ(reads[1].headers.value("authorization"), reads[0].headers.value("authorization"));
    EXPECT_EQ(road.tokenRequests(), 1);

    const qsizetype pagesOpened = road.browser.opened.size();
    road.start();
    ASSERT_TRUE(road.reached(Phase::live()));
    EXPECT_EQ(road.browser.opened.size(), pagesOpened);
    EXPECT_EQ(road.identityRequestsTo(QStringLiteral("/v1/client/hosted_auth")), 1);

    road.model->signOut();
    ASSERT_TRUE(road.reached(Phase::signedOut(Reason::none)));
    ASSERT_TRUE(waitUntil([&] { return !road.secrets.secret(keychainService, QStringLiteral("client")); }));
    road.start();
    EXPECT_TRUE(road.reached(Phase::signedOut(Reason::none)));
}

// Whatever the keyring or the identity service did while the application was closed, a restart ends
// signed in or signed out with Sign in on offer, never in a phase without a way forward.
TEST(IdentityRoadTest, aRestartEndsInAPhaseWithAWayForward)
{
    const struct
    {
        const char *name;
        bool tokenKept;
        Answers answers;
        std::optional<QString> readFailure;
        bool sessionEnded;
        Phase phase;
    } cases[] = {
        {"the keyring kept the token", true, Answers::later, {}, false, Phase::live()},
        {"no keyring kept the token", false, Answers::later, {}, false, Phase::signedOut(Reason::none)},
        {"the keyring never answers", true, Answers::held, {}, false, Phase::signedOut(Reason::none)},
        {"the keyring breaks off", true, Answers::failing, {}, false, Phase::signedOut(Reason::none)},
        {"the keyring is locked", true, Answers::later, QStringLiteral("access denied"), false,
         Phase::signedOut(Reason::none)},
        {"the service ended the session",
         true,
         Answers::later,
         {},
         true,
         Phase::signedOut(Reason::sessionEnded)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IdentityRoad road;
        ASSERT_TRUE(road.startSignedIn());
        road.model.reset();
        if (!c.tokenKept) {
            ASSERT_TRUE(finish(road.secrets.remove(keychainService, QStringLiteral("client"))).succeeded());
        }
        if (c.sessionEnded)
            road.identityService.endSession(road.identityService.activeSessionIds().constFirst());
        road.secrets.setAnswers(c.answers);
        road.secrets.readFailure = c.readFailure;
        road.phases.clear();

        road.start();
        if (c.answers == Answers::held) {
            // The launch waits for the keyring, though not for ever.
            ASSERT_TRUE(waitUntil([&] { return road.secrets.waiting() == 1; }));
            EXPECT_EQ(road.model->phase(), Phase::starting());
            road.platform.clock.advance(platform::ClientTokenStore::readBound);
        }
        ASSERT_TRUE(road.reached(c.phase));
        EXPECT_EQ(road.model->organizationName(),
                  c.phase == Phase::live() ? std::optional(QStringLiteral("Shop")) : std::nullopt);
        EXPECT_FALSE(road.phases.contains(Phase::noOrganization()));
        // A keyring that could not tell kept the sign-in for a start that finds it working again.
        const bool keptForLater = c.tokenKept && !c.sessionEnded && c.phase != Phase::live();
        road.secrets.setAnswers(Answers::later);
        road.secrets.readFailure.reset();
        if (keptForLater) {
            const qsizetype pages = road.browser.opened.size();
            road.start();
            EXPECT_TRUE(road.reached(Phase::live()));
            EXPECT_EQ(road.browser.opened.size(), pages);
        } else if (c.phase != Phase::live()) {
            EXPECT_TRUE(road.signIn());
        }
    }
}

// Sign-out from a phase that shows it signs out, here and for the next start, even when the identity
// service cannot be told.
TEST(IdentityRoadTest, signOutWithoutAnOrganizationSignsOut)
{
    for (const bool serviceReachable : {true, false}) {
        SCOPED_TRACE(serviceReachable ? "service reachable" : "service unreachable");
        IdentityRoad road;
        ASSERT_TRUE(road.startSignedIn(bo));
        if (!serviceReachable) {
            road.identityService.http().answer(
                "DELETE", QStringLiteral("/v1/client/sessions"),
                {200, {}, {}, 0ms, false, FakeService::Fault::resetAfterHeaders});
        }

        road.model->signOut();
        ASSERT_TRUE(road.reached(Phase::signedOut(Reason::none)));
        EXPECT_FALSE(road.identity->sessionId());
        EXPECT_TRUE(road.platform.settings.values.isEmpty());
        ASSERT_TRUE(
            waitUntil([&] { return !road.secrets.secret(keychainService, QStringLiteral("client")); }));
        road.start();
        EXPECT_TRUE(road.reached(Phase::signedOut(Reason::none)));
        EXPECT_TRUE(road.signIn(bo));
    }
}

// Two clicks on Sign in open two pages, and finishing either one signs in; nothing failed, so nothing
// says so, not even when the other page's time runs out.
TEST(IdentityRoadTest, twoSignInClicksAndEitherPageSignsIn)
{
    for (const int finished : {0, 1}) {
        SCOPED_TRACE(finished == 0 ? "the first page" : "the second page");
        IdentityRoad road;
        road.start();
        ASSERT_TRUE(road.reached(Phase::signedOut(Reason::none)));
        road.model->signIn();
        ASSERT_TRUE(waitUntil([&] { return road.browser.opened.size() == 1; }));
        road.model->signIn();
        ASSERT_TRUE(waitUntil([&] { return road.browser.opened.size() == 2; }));

        road.identity->handleCallback(road.browser.signIn(road.browser.opened[finished], ada));
        ASSERT_TRUE(road.reached(Phase::live()));
        road.platform.clock.advance(platform::IdentityServiceClient::signInTimeout);
        QCoreApplication::processEvents();
        EXPECT_EQ(road.model->phase(), Phase::live());
        EXPECT_FALSE(road.phases.contains(Phase::signedOut(Reason::failed)));
        EXPECT_EQ(road.identityService.activeSessionIds().size(), 1);
    }
}

// "Signing in didn't work" only once the last sign-in under way has run out.
TEST(IdentityRoadTest, onlyTheLastSignInToRunOutSaysSigningInFailed)
{
    IdentityRoad road;
    road.start();
    ASSERT_TRUE(road.reached(Phase::signedOut(Reason::none)));
    road.model->signIn();
    ASSERT_TRUE(waitUntil([&] { return road.browser.opened.size() == 1; }));
    road.platform.clock.advance(platform::IdentityServiceClient::signInTimeout / 2);
    road.model->signIn();
    ASSERT_TRUE(waitUntil([&] { return road.browser.opened.size() == 2; }));

    road.platform.clock.advance(platform::IdentityServiceClient::signInTimeout / 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(road.model->phase(), Phase::signedOut(Reason::none));
    road.platform.clock.advance(platform::IdentityServiceClient::signInTimeout / 2);
    EXPECT_TRUE(road.reached(Phase::signedOut(Reason::failed)));
}

// A session token that would break its header line never reaches the API: the refresh fails as with
// any failed token, and no request carries what the token tried to add.
TEST(IdentityRoadTest, aSessionTokenThatCannotBeSentNeverReachesTheApi)
{
    IdentityRoad road;
    road.identityService.setTokenLifetime(10s);
    ASSERT_TRUE(road.startSignedIn());
    ASSERT_TRUE(waitUntil([&] { return road.pausing(); }));
    const QString jwt = QStringLiteral("abc\r\nX-Injected: yes");
    road.identityService.http().answer(
        "POST", FakeIdentityService::tokensPath(*road.identity->sessionId()),
        {200, QJsonDocument(QJsonObject{{QStringLiteral("object"), QStringLiteral("token")},
                                        {QStringLiteral("jwt"), jwt}})
                  .toJson(QJsonDocument::Compact)});

    road.platform.clock.advance(StateModel::pollInterval);
    EXPECT_TRUE(road.reached(Phase::unreachable()));
    for (const FakeService::Request &request : road.api.requests()) {
        EXPECT_FALSE(request.headers.contains("x-injected"));
        EXPECT_TRUE(request.headers.value("authorization").startsWith("Bearer ey"));
    }
}

// What the identity service and the API see of a refresh, and of a service that keeps answering 401
// while the identity service keeps the session: one immediate retry, then one cycle per pause.
TEST(IdentityRoadTest, requestsOfARefreshAndOfRepeatedRefusals)
{
    IdentityRoad road;
    // Tokens that never outlive the 10-second buffer, so every refresh asks for one.
    road.identityService.setTokenLifetime(10s);
    ASSERT_TRUE(road.startSignedIn());
    ASSERT_TRUE(waitUntil([&] { return road.pausing(); }));

    qsizetype api = road.apiRequests();
    qsizetype tokens = road.tokenRequests();
    qsizetype listings = road.membershipRequests();
    road.platform.clock.advance(StateModel::pollInterval);
    ASSERT_TRUE(waitUntil([&] { return road.apiRequests() == api + 2 && road.pausing(); }));
    EXPECT_EQ(road.tokenRequests(), tokens + 1);
    EXPECT_EQ(road.membershipRequests(), listings);

    road.api.answer("GET", summaryPath, {401, "{}"});
    road.api.answer("GET", outagesPath, {401, "{}"});
    api = road.apiRequests();
    tokens = road.tokenRequests();
    listings = road.membershipRequests();
    road.platform.clock.advance(StateModel::pollInterval);
    // The refusal, one immediate retry, then the pause.
    ASSERT_TRUE(waitUntil([&] { return road.apiRequests() == api + 4 && road.pausing(); }));
    EXPECT_EQ(road.tokenRequests(), tokens + 2);
    EXPECT_EQ(road.membershipRequests(), listings + 2);
    for (int cycle = 1; cycle <= 3; ++cycle) {
        road.platform.clock.advance(StateModel::pollInterval);
        ASSERT_TRUE(waitUntil([&] { return road.apiRequests() == api + 4 + 2 * cycle && road.pausing(); }));
        EXPECT_EQ(road.tokenRequests(), tokens + 2 + cycle);
        EXPECT_EQ(road.membershipRequests(), listings + 2 + cycle);
    }
    EXPECT_EQ(road.model->phase(), Phase::live());
}

// With tokens that outlive several polls, a refused refresh's retry still reaches the identity
// service for a new token instead of sending the refused one again.
TEST(IdentityRoadTest, theRetryAfterARefusalSendsANewToken)
{
    IdentityRoad road;
    road.identityService.setTokenLifetime(1h);
    ASSERT_TRUE(road.startSignedIn());
    ASSERT_TRUE(waitUntil([&] { return road.pausing(); }));

    road.api.answer("GET", summaryPath, {401, "{}"});
    road.api.answer("GET", outagesPath, {401, "{}"});
    const qsizetype api = road.apiRequests();
    const qsizetype tokens = road.tokenRequests();
    road.platform.clock.advance(StateModel::pollInterval);
    ASSERT_TRUE(waitUntil([&] { return road.apiRequests() == api + 4 && road.pausing(); }));
    EXPECT_EQ(road.tokenRequests(), tokens + 1);
    const QStringList sent = road.authorizationsSince(api);
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_EQ(sent[2], sent[3]);
    EXPECT_NE(sent[0], sent[2]);
}

TEST(IdentityRoadTest, aSessionTheServiceEndedSignsOutWithTheReason)
{
    IdentityRoad road;
    road.identityService.setTokenLifetime(10s);
    ASSERT_TRUE(road.startSignedIn());
    const QStringList sessions = road.identityService.activeSessionIds();
    ASSERT_EQ(sessions.size(), 1);

    road.identityService.endSession(sessions.first());
    road.platform.clock.advance(StateModel::pollInterval);
    EXPECT_TRUE(road.reached(Phase::signedOut(Reason::sessionEnded)));
    EXPECT_TRUE(road.model->organizations().isEmpty());
}
