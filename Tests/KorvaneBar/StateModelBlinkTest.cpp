#include "KorvaneBar/ModelRig.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;

namespace {

class StateModelBlinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig.startLive();
        ASSERT_EQ(rig.model->orbel(), OrbelState::up);
        connect();
    }

    void connect()
    {
        QObject::connect(rig.model.get(), &StateModel::lidChanged, rig.model.get(),
                         [this] { lids.append(rig.model->lid()); });
    }

    // The next poll brings the given summary.
    void refreshTo(const QByteArray &summary, OrbelState expected)
    {
        rig.answer(summary);
        ASSERT_TRUE(rig.refreshAgain());
        ASSERT_EQ(rig.model->orbel(), expected);
    }

    ModelRig rig;
    QList<double> lids;
};

} // namespace

TEST(StateModelBlinkStartTest, theFirstRefreshNeverBlinks)
{
    ModelRig rig;
    rig.answer(downSummary);
    rig.identity.signInAs(QStringLiteral("sess_1"), acmeOrganization);
    StateModel &model = rig.start();
    QSignalSpy lids(&model, &StateModel::lidChanged);

    ASSERT_TRUE(waitUntil([&] { return model.phase() == Phase::live() && rig.polling(); }));
    EXPECT_EQ(model.orbel(), OrbelState::down);
    EXPECT_EQ(lids.count(), 0);
}

TEST_F(StateModelBlinkTest, aChangedIconStateBlinksIn45MillisecondSteps)
{
    refreshTo(downSummary, OrbelState::down);
    EXPECT_EQ(lids, QList<double>({0.5}));

    rig.clock.advance(44ms);
    EXPECT_EQ(lids, QList<double>({0.5}));
    rig.clock.advance(1ms);
    EXPECT_EQ(lids, QList<double>({0.5, 0.06}));
    rig.clock.advance(45ms);
    rig.clock.advance(45ms);
    EXPECT_EQ(lids, QList<double>({0.5, 0.06, 0.5, 1.0}));
    // The last step's pause ends the blink; only the poll is left waiting.
    rig.clock.advance(45ms);
    EXPECT_EQ(rig.clock.sleeperCount(), 1);
}

TEST_F(StateModelBlinkTest, theSameIconStateAgainDoesNotBlink)
{
    refreshTo(summaryAnswer({.upMonitors = 7, .totalMonitors = 7}), OrbelState::up);
    EXPECT_TRUE(lids.isEmpty());
}

TEST_F(StateModelBlinkTest, reducedMotionSuppressesTheBlinkButRecordsTheState)
{
    rig.platform.motion.reduce = true;
    refreshTo(downSummary, OrbelState::down);
    EXPECT_TRUE(lids.isEmpty());

    rig.platform.motion.reduce = false;
    refreshTo(downSummary, OrbelState::down);
    EXPECT_TRUE(lids.isEmpty());
}

TEST_F(StateModelBlinkTest, overlappingBlinksInterleaveAndEndFullyOpen)
{
    refreshTo(downSummary, OrbelState::down);
    rig.clock.advance(50ms);
    ASSERT_EQ(lids, QList<double>({0.5, 0.06}));

    rig.answer(upSummary);
    rig.platform.wake.wake();
    ASSERT_TRUE(waitUntil([&] { return rig.model->orbel() == OrbelState::up; }));
    rig.clock.advance(300ms);

    // The second blink began 50 ms after the first; equal values in between are not notified.
    EXPECT_EQ(lids, QList<double>({0.5, 0.06, 0.5, 0.06, 1.0, 0.5, 1.0}));
    EXPECT_EQ(rig.model->lid(), 1.0);
}
