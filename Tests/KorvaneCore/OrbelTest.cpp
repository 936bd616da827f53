#include "KorvaneCore/Orbel.h"

#include "KorvaneCore/API/Records.h"

#include <gtest/gtest.h>
#include <limits>

using namespace korvane;

TEST(OrbelRule, firstMatchingRowWins)
{
    struct Case
    {
        const char *what;
        OrganizationSummary summary;
        qint64 openOutages;
        OrbelState expected;
    };
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    const Case cases[] = {
        {"all zero", {}, 0, OrbelState::idle},
        {"everything paused", {.pausedMonitors = 3, .totalMonitors = 3}, 0, OrbelState::idle},
        {"one scheduled task up", {.upScheduledTasks = 1}, 0, OrbelState::up},
        {"outage while counters are up", {.upMonitors = 4, .totalMonitors = 4}, 1, OrbelState::down},
        {"down outranks unavailable",
         {.unavailableMonitors = 2, .downScheduledTasks = 1},
         0,
         OrbelState::down},
        {"down monitor", {.upMonitors = 1, .downMonitors = 1, .totalMonitors = 2}, 0, OrbelState::down},
        {"unavailable with nothing watched", {.unavailableMonitors = 1}, 0, OrbelState::warn},
        {"negative down counts as none", {.downMonitors = -1}, 0, OrbelState::idle},
        {"negative outages count as none", {.upMonitors = 1, .totalMonitors = 1}, -3, OrbelState::up},
        {"watched beyond 64 bits",
         {.pausedMonitors = -1, .totalMonitors = max, .upScheduledTasks = max},
         0,
         OrbelState::up},
    };
    for (const Case &c : cases)
        EXPECT_EQ(orbelState(c.summary, c.openOutages), c.expected) << c.what;
}

TEST(OrbelState, rawValuesColoursAndOrder)
{
    ASSERT_EQ(allOrbelStates.size(), 5u);
    EXPECT_EQ(allOrbelStates.front(), OrbelState::up);
    EXPECT_EQ(allOrbelStates.back(), OrbelState::offline);
    const std::pair<const char16_t *, quint32> expected[] = {{u"up", 0x22C55E},
                                                             {u"down", 0xEF4444},
                                                             {u"warn", 0xF59E0B},
                                                             {u"idle", 0xA78BFA},
                                                             {u"offline", 0x9AA7B6}};
    for (size_t i = 0; i < allOrbelStates.size(); ++i) {
        EXPECT_EQ(rawValue(allOrbelStates[i]), QString::fromUtf16(expected[i].first));
        EXPECT_EQ(pupilHex(allOrbelStates[i]), expected[i].second);
        EXPECT_EQ(orbelStateFromRawValue(expected[i].first), allOrbelStates[i]);
    }
    for (const char16_t *text : {u"Offline", u" up", u""})
        EXPECT_FALSE(orbelStateFromRawValue(text));
}
