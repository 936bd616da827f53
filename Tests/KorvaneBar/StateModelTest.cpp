#include "KorvaneBar/ModelRig.h"
#include "KorvaneCore/Links.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;
using Reason = StateModel::SignedOutReason;

namespace {

OrganizationState stateWith(qint64 downMonitors)
{
    OrganizationState state;
    state.summary.upMonitors = 1;
    state.summary.downMonitors = downMonitors;
    state.summary.totalMonitors = 1 + downMonitors;
    return state;
}

} // namespace

TEST(StateModelTest, showsTheIconStateOfEachPhase)
{
    const std::optional<OrganizationState> none;
    const std::optional<OrganizationState> down = stateWith(1);
    const std::optional<OrganizationState> up = stateWith(0);
    const struct
    {
        Phase phase;
        std::optional<OrganizationState> state;
        OrbelState expected;
    } cases[] = {
        {Phase::starting(), down, OrbelState::idle},
        {Phase::chooseOrganization(), down, OrbelState::idle},
        {Phase::live(), none, OrbelState::idle},
        {Phase::live(), down, OrbelState::down},
        {Phase::live(), up, OrbelState::up},
        {Phase::noOrganization(), up, OrbelState::offline},
        {Phase::seatLocked(), none, OrbelState::offline},
        {Phase::unreachable(), up, OrbelState::offline},
        {Phase::signedOut(Reason::none), up, OrbelState::offline},
        {Phase::signedOut(Reason::failed), none, OrbelState::offline},
        {Phase::signedOut(Reason::sessionEnded), down, OrbelState::offline},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(::testing::PrintToString(testCase.phase));
        EXPECT_EQ(orbelFor(testCase.phase, testCase.state), testCase.expected);
    }
}

TEST(StateModelTest, comparesPhasesByKindAndSignedOutReason)
{
    EXPECT_EQ(Phase::signedOut(Reason::failed), Phase::signedOut(Reason::failed));
    EXPECT_NE(Phase::signedOut(Reason::failed), Phase::signedOut(Reason::none));
    EXPECT_NE(Phase::signedOut(Reason::none), Phase::starting());
    EXPECT_EQ(Phase(), Phase::starting());
}

TEST(StateModelTest, startsWithTheStoredSettingsAndNothingElse)
{
    ModelRig rig;
    rig.settings.values.insert(QStringLiteral("push.on"), true);
    const StateModel &model = rig.start();

    EXPECT_EQ(model.phase(), Phase::starting());
    EXPECT_EQ(model.state(), std::nullopt);
    EXPECT_TRUE(model.organizations().isEmpty());
    EXPECT_EQ(model.organizationName(), std::nullopt);
    EXPECT_EQ(model.lid(), 1.0);
    EXPECT_EQ(model.pushProblem(), std::nullopt);
    EXPECT_TRUE(model.pushOn());
    EXPECT_EQ(model.orbel(), OrbelState::idle);
    EXPECT_FALSE(model.delegateAttached());
    // The launch waits for the event loop, so whoever builds the model finishes first.
    EXPECT_TRUE(rig.identity.calls().isEmpty());
    ASSERT_TRUE(rig.identity.setup());
    EXPECT_EQ(rig.identity.setup()->redirectUrl, QStringLiteral("com.korvane.KorvaneBar://callback"));
}

TEST(StateModelTest, missingSettingsMeanPushOffAndNoDevice)
{
    ModelRig rig;
    StateModel &model = rig.startLive();
    EXPECT_FALSE(model.pushOn());

    model.signOut();

    ASSERT_TRUE(rig.reached(Phase::signedOut(Reason::none)));
    EXPECT_TRUE(rig.service.requestsTo(QStringLiteral("/v1/devices")).isEmpty());
    EXPECT_TRUE(rig.settings.touched.isEmpty());
}

TEST(StateModelTest, fallsBackToTheBuiltInAddressesSilently)
{
    const QString api = QStringLiteral("KORVANE_API_URL");
    const QString web = QStringLiteral("KORVANE_WEB_URL");
    const struct
    {
        const char *name;
        std::optional<QString> value;
        bool fallsBack;
    } cases[] = {
        {"absent", std::nullopt, true},
        {"empty", QString(), true},
        {"a space in the host", QStringLiteral("http://exa mple.com"), true},
        {"an open bracket", QStringLiteral("http://[oops"), true},
        {"a port out of range", QStringLiteral("https://example.com:99999/"), true},
        {"usable", QStringLiteral("http://127.0.0.1:8080/api/"), false},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QProcessEnvironment environment;
        if (testCase.value) {
            environment.insert(api, *testCase.value);
            environment.insert(web, *testCase.value);
        }
        const Configuration configuration = Configuration::read(environment);
        const QUrl given(testCase.value.value_or(QString()));
        EXPECT_EQ(configuration.baseURL, testCase.fallsBack ? API::production() : given);
        EXPECT_EQ(configuration.frontend, testCase.fallsBack ? AppLinks::production() : given);
    }
}

TEST(StateModelTest, storingAnEqualValueNotifiesNobody)
{
    ModelRig rig;
    rig.platform.motion.reduce = true;
    rig.answer(downSummary, oneOutage(QStringLiteral("Ada")));
    StateModel &model = rig.startLive();
    QSignalSpy phases(&model, &StateModel::phaseChanged);
    QSignalSpy states(&model, &StateModel::stateChanged);
    QSignalSpy organizations(&model, &StateModel::organizationsChanged);
    QSignalSpy names(&model, &StateModel::organizationNameChanged);
    QSignalSpy orbels(&model, &StateModel::orbelChanged);

    // The same state again, member by member.
    ASSERT_TRUE(rig.refreshAgain());
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(phases.count(), 0);

    // Only the acknowledgement differs.
    rig.answer(downSummary, oneOutage(QStringLiteral("Grace")));
    ASSERT_TRUE(rig.refreshAgain());
    EXPECT_EQ(states.count(), 1);
    EXPECT_EQ(model.state()->outages.constFirst().acknowledgement->firstName, QStringLiteral("Grace"));
    EXPECT_EQ(orbels.count(), 0);

    // The same organization chosen again: the list and the name come back unchanged.
    model.choose(OrganizationChoice{acmeOrganization.id, acmeOrganization.name});
    ASSERT_TRUE(waitUntil([&] { return model.phase() == Phase::live() && rig.polling(); }));
    EXPECT_EQ(organizations.count(), 0);
    EXPECT_EQ(names.count(), 0);
    EXPECT_EQ(phases.count(), 2); // starting, then live
}

TEST(StateModelTest, notifiesAPhaseOnlyWhenItsReasonOrKindChanges)
{
    ModelRig rig;
    StateModel &model = rig.start();
    ASSERT_TRUE(rig.reached(Phase::signedOut(Reason::none)));
    QSignalSpy phases(&model, &StateModel::phaseChanged);
    QSignalSpy orbels(&model, &StateModel::orbelChanged);

    model.signIn();
    ASSERT_TRUE(rig.reached(Phase::signedOut(Reason::failed)));
    model.signIn();
    ASSERT_TRUE(waitUntil([&] { return rig.identity.count(FakeIdentityClient::Call::signIn) == 2; }));
    EXPECT_EQ(phases.count(), 1);

    model.signOut();
    ASSERT_TRUE(rig.reached(Phase::signedOut(Reason::none)));
    EXPECT_EQ(phases.count(), 2);
    EXPECT_EQ(orbels.count(), 0);
}

TEST(StateModelTest, notifiesTheIconStateOnlyWhenItChanges)
{
    ModelRig rig;
    rig.platform.motion.reduce = true;
    rig.identity.signInAs(QStringLiteral("sess_1"), acmeOrganization);
    StateModel &model = rig.start();
    QSignalSpy orbels(&model, &StateModel::orbelChanged);
    ASSERT_TRUE(waitUntil([&] { return model.phase() == Phase::live() && rig.polling(); }));
    EXPECT_EQ(orbels.count(), 1); // idle while starting, then up

    rig.answer(summaryAnswer({.upMonitors = 5, .totalMonitors = 5}));
    ASSERT_TRUE(rig.refreshAgain());
    EXPECT_EQ(model.state()->summary.upMonitors, 5);
    EXPECT_EQ(orbels.count(), 1);

    rig.answer(downSummary);
    ASSERT_TRUE(rig.refreshAgain());
    EXPECT_EQ(model.orbel(), OrbelState::down);
    EXPECT_EQ(orbels.count(), 2);

    // Signed out straight to offline, without passing through idle on the way.
    model.signOut();
    ASSERT_TRUE(rig.reached(Phase::signedOut(Reason::none)));
    EXPECT_EQ(model.orbel(), OrbelState::offline);
    EXPECT_EQ(orbels.count(), 3);
}
