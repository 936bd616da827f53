#include "KorvaneBar/ModelRig.h"
#include "Support/BrokenAnswers.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;

// Whichever of the two reads breaks, the model keeps what it last showed, says it cannot reach the
// service, and the next poll brings it back.
TEST(ModelFaultTest, aBrokenAnswerKeepsTheLastStateUntilTheNextPollRecovers)
{
    const std::pair<QString, QByteArray> routes[] = {{summaryPath, downSummary}, {outagesPath, oneOutage()}};
    for (const auto &[path, goodBody] : routes) {
        for (const BrokenAnswer &broken : brokenAnswers(goodBody)) {
            SCOPED_TRACE(path.toStdString() + ": " + broken.what);
            ModelRig rig;
            rig.answer(downSummary, oneOutage());
            StateModel &model = rig.startLive();
            const std::optional<OrganizationState> last = model.state();
            ASSERT_TRUE(last);

            rig.service.answer("GET", path, broken.answer);
            rig.nextPoll();
            ASSERT_TRUE(rig.reached(Phase::unreachable()));
            EXPECT_EQ(model.state(), last);

            rig.answer(upSummary);
            rig.nextPoll();
            ASSERT_TRUE(rig.reached(Phase::live()));
            EXPECT_EQ(model.state()->summary.downMonitors, 0);
            EXPECT_TRUE(model.state()->outages.isEmpty());
        }
    }
}

// A server that never answers holds its refresh until the 20-second transfer timeout; a wake gives
// up on it at once and starts over.
TEST(ModelFaultTest, aWakeGivesUpOnAStalledServerAndRecovers)
{
    ModelRig rig;
    rig.answer(downSummary, oneOutage());
    StateModel &model = rig.startLive();
    const std::optional<OrganizationState> last = model.state();

    rig.service.answer("GET", summaryPath, {200, downSummary, {}, {}, false, FakeService::Fault::stall});
    rig.nextPoll();
    ASSERT_TRUE(waitUntil([&] { return rig.service.openExchanges() == 1; }));
    EXPECT_EQ(model.phase(), Phase::live());
    EXPECT_EQ(model.state(), last);

    rig.answer(upSummary);
    rig.platform.wake.wake();
    ASSERT_TRUE(waitUntil([&] { return model.state() && model.state()->summary.downMonitors == 0; }));
    EXPECT_EQ(model.phase(), Phase::live());
    rig.clock.advance(1s); // the blink of the change
    EXPECT_EQ(rig.clock.sleeperCount(), 1) << "one poll, the stalled one gone";
}
