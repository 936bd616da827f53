#include "Platform/Linux/SystemClock.h"

#include "Support/Await.h"

#include <gtest/gtest.h>

using namespace korvane::platform;
using namespace korvane::testing;
using namespace std::chrono_literals;

TEST(SystemClockTest, aStopEndsALongSleepEarly)
{
    SystemClock clock;
    std::stop_source stop;
    const auto sleeping = watch(clock.sleep(1h, stop.get_token()));
    stop.request_stop();
    ASSERT_TRUE(waitUntil([&] { return sleeping->finished; }));
    EXPECT_EQ(sleeping->value, false);
}

TEST(SystemClockTest, aStopRequestedBeforehandDoesNotSleepAtAll)
{
    SystemClock clock;
    std::stop_source stop;
    stop.request_stop();
    const auto sleeping = watch(clock.sleep(1h, stop.get_token()));
    EXPECT_TRUE(sleeping->finished);
    EXPECT_EQ(sleeping->value, false);
}
