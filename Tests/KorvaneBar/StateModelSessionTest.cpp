#include "KorvaneBar/ModelRig.h"

#include <QSignalSpy>

#include <functional>
#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;
using Reason = StateModel::SignedOutReason;
using Call = FakeIdentityClient::Call;

namespace {

void startSignedOut(ModelRig &rig)
{
    rig.start();
    ASSERT_TRUE(rig.reached(Phase::signedOut(Reason::none)));
}

void startChoosing(ModelRig &rig)
{
    rig.identity.signInAs(QStringLiteral("sess_1"));
    rig.identity.memberships = {gammaOrganization, acmeOrganization, betaOrganization};
    rig.start();
    ASSERT_TRUE(rig.reached(Phase::chooseOrganization()));
}

// One row of the phase machine: a scenario, and where it leaves the model.
struct FlowCase
{
    const char *name;
    std::function<void(ModelRig &)> run;
    Phase phase;
    bool statePresent;
    QStringList organizations;
    std::optional<QString> organizationName;
    bool polling;
    qsizetype refreshes; // a failed summary read may stop the outages read before it is sent
};

const QStringList acmeOnly{QStringLiteral("Acme")};
const QStringList allThree{QStringLiteral("Acme"), QStringLiteral("beta"), QStringLiteral("Gamma")};
const QString acmeName = QStringLiteral("Acme");

const FlowCase flowCases[] = {
    {"start without a session",
     startSignedOut,
     Phase::signedOut(Reason::none),
     false,
     {},
     std::nullopt,
     false,
     0},
    {"start with an active organization", [](ModelRig &rig) { rig.startLive(); }, Phase::live(), true,
     acmeOnly, acmeName, true, 1},
    {"start activates the only organization",
     [](ModelRig &rig) {
         rig.identity.signInAs(QStringLiteral("sess_1"));
         rig.identity.memberships = {acmeOrganization};
         rig.start();
         ASSERT_TRUE(rig.reached(Phase::live()));
     },
     Phase::live(), true, acmeOnly, acmeName, true, 1},
    {"activation of the only organization fails",
     [](ModelRig &rig) {
         rig.identity.signInAs(QStringLiteral("sess_1"));
         rig.identity.memberships = {acmeOrganization};
         rig.identity.activationFails = true;
         rig.start();
         ASSERT_TRUE(waitUntil([&] { return rig.identity.count(Call::setActiveOrganization) == 1; }));
     },
     Phase::starting(), false, acmeOnly, std::nullopt, false, 0},
    {"activation that leaves no organization active",
     [](ModelRig &rig) {
         rig.identity.signInAs(QStringLiteral("sess_1"));
         rig.identity.memberships = {acmeOrganization};
         rig.identity.activationTakesEffect = false;
         rig.start();
         ASSERT_TRUE(waitUntil([&] { return rig.identity.count(Call::setActiveOrganization) == 1; }));
     },
     Phase::starting(), false, acmeOnly, std::nullopt, false, 0},
    {"three organizations, none active", startChoosing, Phase::chooseOrganization(), false, allThree,
     std::nullopt, false, 0},
    {"no organizations",
     [](ModelRig &rig) {
         rig.identity.signInAs(QStringLiteral("sess_1"));
         rig.start();
         ASSERT_TRUE(rig.reached(Phase::noOrganization()));
     },
     Phase::noOrganization(),
     false,
     {},
     std::nullopt,
     false,
     0},
    {"the organization list fails",
     [](ModelRig &rig) {
         rig.identity.signInAs(QStringLiteral("sess_1"));
         rig.identity.memberships = {acmeOrganization, betaOrganization};
         rig.identity.membershipsFail = true;
         rig.start();
         ASSERT_TRUE(rig.reached(Phase::noOrganization()));
     },
     Phase::noOrganization(),
     false,
     {},
     std::nullopt,
     false,
     0},
    {"refresh fails: unreachable keeps the state",
     [](ModelRig &rig) {
         rig.startLive();
         rig.answerStatus(500);
         rig.nextPoll();
         ASSERT_TRUE(rig.reached(Phase::unreachable()));
     },
     Phase::unreachable(), true, acmeOnly, acmeName, true, 2},
    {"refresh answers seat locked: the state goes",
     [](ModelRig &rig) {
         rig.startLive();
         rig.answerStatus(403, seatLockBody);
         rig.nextPoll();
         ASSERT_TRUE(rig.reached(Phase::seatLocked()));
     },
     Phase::seatLocked(), false, acmeOnly, acmeName, true, 2},
    {"refresh succeeds after unreachable",
     [](ModelRig &rig) {
         rig.startLive();
         rig.answerStatus(500);
         rig.nextPoll();
         ASSERT_TRUE(rig.reached(Phase::unreachable()));
         rig.answer(downSummary);
         rig.nextPoll();
         ASSERT_TRUE(waitUntil([&] { return rig.model->phase() == Phase::live() && rig.polling(); }));
         EXPECT_EQ(rig.model->state()->summary.downMonitors, 1);
     },
     Phase::live(), true, acmeOnly, acmeName, true, 3},
    {"refresh unauthorized after the session ended",
     [](ModelRig &rig) {
         rig.startLive();
         rig.answerStatus(401, "{}", true);
         rig.nextPoll();
         // Both reads must have arrived: a summary answered first would stop the other in flight.
         ASSERT_TRUE(
             waitUntil([&] { return rig.service.heldCount() == 1 && rig.service.requests().size() == 4; }));
         rig.identity.dropSession();
         rig.service.release();
         ASSERT_TRUE(rig.reached(Phase::signedOut(Reason::sessionEnded)));
     },
     Phase::signedOut(Reason::sessionEnded),
     false,
     {},
     std::nullopt,
     false,
     2},
    {"wake while signed out",
     [](ModelRig &rig) {
         startSignedOut(rig);
         rig.platform.wake.wake();
     },
     Phase::signedOut(Reason::none),
     false,
     {},
     std::nullopt,
     false,
     0},
    {"wake while choosing",
     [](ModelRig &rig) {
         startChoosing(rig);
         rig.platform.wake.wake();
     },
     Phase::chooseOrganization(), false, allThree, std::nullopt, false, 0},
    {"wake with an organization refreshes at once",
     [](ModelRig &rig) {
         rig.startLive();
         rig.answerStatus(500);
         rig.nextPoll();
         ASSERT_TRUE(rig.reached(Phase::unreachable()));
         rig.answer(upSummary);
         rig.platform.wake.wake();
         ASSERT_TRUE(rig.reached(Phase::live()));
     },
     Phase::live(), true, acmeOnly, acmeName, true, 3},
    {"sign-in succeeds",
     [](ModelRig &rig) {
         startSignedOut(rig);
         rig.identity.memberships = {acmeOrganization};
         rig.identity.signInOutcome =
             FakeIdentityClient::SignedIn{QStringLiteral("sess_2"), acmeOrganization};
         rig.model->signIn();
         ASSERT_TRUE(rig.reached(Phase::live()));
     },
     Phase::live(), true, acmeOnly, acmeName, true, 1},
    {"sign-in fails",
     [](ModelRig &rig) {
         startSignedOut(rig);
         rig.model->signIn();
         ASSERT_TRUE(rig.reached(Phase::signedOut(Reason::failed)));
     },
     Phase::signedOut(Reason::failed),
     false,
     {},
     std::nullopt,
     false,
     0},
    {"sign-out",
     [](ModelRig &rig) {
         rig.startLive();
         rig.model->signOut();
         ASSERT_TRUE(rig.reached(Phase::signedOut(Reason::none)));
     },
     Phase::signedOut(Reason::none),
     false,
     {},
     std::nullopt,
     false,
     1},
    {"an organization is chosen",
     [](ModelRig &rig) {
         startChoosing(rig);
         rig.model->choose(OrganizationChoice{betaOrganization.id, betaOrganization.name});
         ASSERT_TRUE(rig.reached(Phase::live()));
     },
     Phase::live(), true, allThree, QStringLiteral("beta"), true, 1},
    {"the chosen organization fails to become active",
     [](ModelRig &rig) {
         rig.startLive();
         rig.identity.activationFails = true;
         rig.model->choose(OrganizationChoice{betaOrganization.id, betaOrganization.name});
         ASSERT_TRUE(rig.reached(Phase::unreachable()));
     },
     Phase::unreachable(), true, acmeOnly, acmeName, true, 1},
};

QStringList namesOf(const QList<OrganizationChoice> &choices)
{
    QStringList names;
    for (const auto &choice : choices)
        names.append(choice.name);
    return names;
}

} // namespace

TEST(StateModelSessionTest, followsThePhaseMachine)
{
    for (const FlowCase &flow : flowCases) {
        SCOPED_TRACE(flow.name);
        ModelRig rig;
        // Blinks would add sleeps of their own; they are tested on their own.
        rig.platform.motion.reduce = true;
        flow.run(rig);
        if (::testing::Test::HasFatalFailure())
            return;

        const StateModel &model = *rig.model;
        EXPECT_EQ(model.phase(), flow.phase);
        EXPECT_EQ(model.state().has_value(), flow.statePresent);
        EXPECT_EQ(namesOf(model.organizations()), flow.organizations);
        EXPECT_EQ(model.organizationName(), flow.organizationName);
        if (flow.polling)
            EXPECT_TRUE(rig.polling());
        else
            EXPECT_TRUE(rig.notPolling());
        EXPECT_EQ(rig.refreshes(), flow.refreshes);
    }
}

TEST(StateModelSessionTest, pollsAtOnceAndThenSixtySecondsAfterEachRefreshEnded)
{
    ModelRig rig;
    rig.platform.motion.reduce = true;
    rig.identity.signInAs(QStringLiteral("sess_1"), acmeOrganization);
    rig.answer(upSummary, noOutages, 200, true);
    StateModel &model = rig.start();

    ASSERT_TRUE(waitUntil([&] { return rig.service.heldCount() == 1; }));
    EXPECT_EQ(model.phase(), Phase::starting());
    // The refresh takes its time; the pause begins only once it has ended.
    rig.clock.advance(30s);
    EXPECT_EQ(rig.clock.sleeperCount(), 0);
    rig.service.release();
    ASSERT_TRUE(waitUntil([&] { return model.phase() == Phase::live() && rig.polling(); }));

    rig.answerStatus(500);
    rig.clock.advance(StateModel::pollInterval - 1s);
    EXPECT_EQ(rig.clock.nextDue(), FakeClock::Duration(1s));
    EXPECT_EQ(rig.refreshes(), 1);
    rig.clock.advance(1s);
    ASSERT_TRUE(rig.reached(Phase::unreachable()));
    EXPECT_EQ(rig.refreshes(), 2);
    // No backoff and no quicker retry after a failure.
    EXPECT_TRUE(rig.polling());
}

TEST(StateModelSessionTest, asksTheIdentityClientForEachRequestsTokenTwoAtATime)
{
    ModelRig rig;
    rig.identity.signInAs(QStringLiteral("sess_1"), acmeOrganization);
    rig.identity.held = {Call::sessionToken};
    rig.start();

    ASSERT_TRUE(waitUntil([&] { return rig.identity.waiting() == 2; }));
    rig.identity.held.clear();
    rig.identity.release();
    ASSERT_TRUE(rig.reached(Phase::live()));

    for (const auto &options : rig.identity.tokenOptions()) {
        EXPECT_EQ(options.templateName, std::nullopt);
        EXPECT_EQ(options.expiryBufferSeconds, 10);
        EXPECT_FALSE(options.skipCache);
    }
    for (const auto &request : rig.service.requests())
        EXPECT_EQ(request.headers.value("authorization"), "Bearer token-1");
}

// The first 401 is tried again at once; while the service keeps refusing a session that the identity
// client still holds, the next cycle waits the usual pause instead of spinning.
TEST(StateModelSessionTest, anUnauthorizedRefreshIsTriedAgainAtOnceAndThenAfterThePause)
{
    ModelRig rig;
    StateModel &model = rig.startLive();
    const qsizetype listings = rig.identity.count(Call::organizationMemberships);
    const qsizetype refreshes = rig.refreshes();

    rig.answerStatus(401);
    rig.nextPoll();
    ASSERT_TRUE(waitUntil([&] { return rig.refreshes() == refreshes + 2 && rig.polling(); }));
    EXPECT_EQ(rig.identity.count(Call::organizationMemberships), listings + 2);
    EXPECT_EQ(model.phase(), Phase::live());
    EXPECT_TRUE(model.state().has_value());

    for (int cycle = 1; cycle <= 3; ++cycle) {
        ASSERT_TRUE(rig.refreshAgain());
        ASSERT_TRUE(waitUntil([&] { return rig.polling(); }));
        EXPECT_EQ(rig.refreshes(), refreshes + 2 + cycle);
        EXPECT_EQ(rig.identity.count(Call::organizationMemberships), listings + 2 + cycle);
    }

    // A good answer ends the streak: the next refusal is tried again at once.
    rig.answer(upSummary);
    ASSERT_TRUE(rig.refreshAgain());
    rig.answerStatus(401);
    ASSERT_TRUE(rig.refreshAgain());
    ASSERT_TRUE(waitUntil([&] { return rig.refreshes() == refreshes + 8 && rig.polling(); }));
    EXPECT_EQ(model.phase(), Phase::live());
}

// The token of a refused refresh is what was refused: the retry asks the identity client past its
// cache, and a refresh after a good answer may use the cache again.
TEST(StateModelSessionTest, theRetryAfterARefusalAsksForAFreshToken)
{
    ModelRig rig;
    rig.startLive();
    const auto skippedCache = [&](qsizetype from) {
        QList<bool> skipped;
        for (const auto &options : rig.identity.tokenOptions().mid(from))
            skipped.append(options.skipCache);
        return skipped;
    };
    const qsizetype before = rig.identity.tokenOptions().size();
    const qsizetype refreshes = rig.refreshes();

    rig.answerStatus(401);
    rig.nextPoll();
    ASSERT_TRUE(waitUntil([&] { return rig.refreshes() == refreshes + 2 && rig.polling(); }));
    EXPECT_EQ(skippedCache(before), QList<bool>({false, false, true, true}));

    rig.answer(upSummary);
    ASSERT_TRUE(rig.refreshAgain());
    const qsizetype afterRecovery = rig.identity.tokenOptions().size();
    ASSERT_TRUE(rig.refreshAgain());
    EXPECT_EQ(skippedCache(afterRecovery), QList<bool>({false, false}));
}

// A result that comes back after its poll was cancelled must change nothing, not even the icon state
// the next blink check compares with: a later refresh with the old state must not blink.
TEST(StateModelSessionTest, aResultAfterCancellationChangesNothing)
{
    const struct
    {
        const char *name;
        std::function<void(ModelRig &)> cancel;
        Phase phaseAfterCancel;
    } cases[] = {
        {"wake", [](ModelRig &rig) { rig.platform.wake.wake(); }, Phase::live()},
        {"sign-out", [](ModelRig &rig) { rig.model->signOut(); }, Phase::signedOut(Reason::none)},
        {"organization choice",
         [](ModelRig &rig) {
             rig.model->choose(OrganizationChoice{betaOrganization.id, betaOrganization.name});
         },
         Phase::starting()},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ModelRig rig;
        StateModel &model = rig.startLive();
        rig.identity.memberships = {acmeOrganization, betaOrganization};
        rig.identity.signInOutcome = FakeIdentityClient::SignedIn{QStringLiteral("sess_2"), acmeOrganization};
        QSignalSpy lids(&model, &StateModel::lidChanged);

        rig.answer(upSummary, noOutages, 200, true);
        rig.nextPoll();
        ASSERT_TRUE(waitUntil([&] { return rig.service.heldCount() == 1; }));
        const qsizetype sleeps = rig.clock.sleepCalls();
        testCase.cancel(rig);
        // The cancelled poll has dropped its result once it reaches its pause.
        ASSERT_TRUE(waitUntil([&] { return rig.clock.sleepCalls() > sleeps; }));
        EXPECT_EQ(model.phase(), testCase.phaseAfterCancel);

        if (model.phase() == Phase::signedOut(Reason::none))
            model.signIn();
        ASSERT_TRUE(waitUntil([&] { return rig.service.heldCount() >= 2; }));
        rig.service.release();
        ASSERT_TRUE(waitUntil([&] { return model.phase() == Phase::live() && rig.polling(); }));
        EXPECT_EQ(lids.count(), 0);
    }
}

TEST(StateModelSessionTest, signOutRemovesTheDeviceRegistrationBeforeSigningOutAndKeepsPushOn)
{
    ModelRig rig;
    rig.settings.values = {{QStringLiteral("push.on"), true},
                           {QStringLiteral("push.deviceId"), QStringLiteral("dev-1")}};
    rig.service.answer("DELETE", QStringLiteral("/v1/devices/dev-1"), {204, "", {}, 0ms, true});
    StateModel &model = rig.startLive();

    model.signOut();
    ASSERT_TRUE(waitUntil([&] { return rig.service.heldCount() == 1; }));
    EXPECT_EQ(rig.identity.count(Call::signOut), 0);
    EXPECT_EQ(rig.service.requests().constLast().headers.value("authorization"), "Bearer token-1");
    rig.service.release();

    ASSERT_TRUE(rig.reached(Phase::signedOut(Reason::none)));
    EXPECT_EQ(rig.identity.count(Call::signOut), 1);
    EXPECT_FALSE(rig.settings.values.contains(QStringLiteral("push.deviceId")));
    EXPECT_EQ(rig.settings.values.value(QStringLiteral("push.on")), true);
    EXPECT_TRUE(model.pushOn());
}

TEST(StateModelSessionTest, signOutForgetsTheDeviceWhateverTheServiceOrTheIdentityClientSay)
{
    const struct
    {
        const char *name;
        std::optional<QString> deviceId;
        int removalStatus;
        bool identitySignOutFails;
        qsizetype removals;
    } cases[] = {
        {"no device", std::nullopt, 204, false, 0},
        {"removal refused", QStringLiteral("dev-1"), 500, false, 1},
        {"identity sign-out fails", QStringLiteral("dev-1"), 204, true, 1},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ModelRig rig;
        if (testCase.deviceId)
            rig.settings.values.insert(QStringLiteral("push.deviceId"), *testCase.deviceId);
        rig.service.answer("DELETE", QStringLiteral("/v1/devices/dev-1"), {testCase.removalStatus, ""});
        rig.identity.signOutFails = testCase.identitySignOutFails;
        StateModel &model = rig.startLive();

        model.signOut();

        ASSERT_TRUE(rig.reached(Phase::signedOut(Reason::none)));
        EXPECT_EQ(rig.service.requestsTo(QStringLiteral("/v1/devices/dev-1")).size(), testCase.removals);
        EXPECT_FALSE(rig.settings.values.contains(QStringLiteral("push.deviceId")));
        EXPECT_EQ(rig.settings.touched.contains(QStringLiteral("push.deviceId")),
                  testCase.deviceId.has_value());
    }
}

TEST(StateModelSessionTest, signInBringsTheApplicationForwardAndWaitsForTheFirstRefresh)
{
    ModelRig rig;
    StateModel &model = rig.start();
    ASSERT_TRUE(rig.reached(Phase::signedOut(Reason::none)));
    rig.identity.held = {Call::signIn};
    rig.identity.memberships = {acmeOrganization};
    rig.identity.signInOutcome = FakeIdentityClient::SignedIn{QStringLiteral("sess_2"), acmeOrganization};
    rig.answer(upSummary, noOutages, 200, true);

    model.signIn();
    model.signIn();
    ASSERT_TRUE(waitUntil([&] { return rig.identity.waiting() == 2; }));
    EXPECT_EQ(rig.platform.application.broughtToFront, 2);
    rig.identity.held.clear();
    rig.identity.release();

    ASSERT_TRUE(waitUntil([&] { return rig.service.heldCount() >= 1; }));
    EXPECT_EQ(model.phase(), Phase::signedOut(Reason::none));
    // Each sign-in's resolution restarts polling, so a later refresh may still be on its way.
    ASSERT_TRUE(waitUntil([&] {
        rig.service.release();
        return model.phase() == Phase::live() && rig.polling();
    }));
}
