#include "KorvaneBar/PanelPlacement.h"

#include <gtest/gtest.h>
#include <limits>

using korvane::bar::panelPosition;

TEST(PanelPlacement, opensUnderTheAnchorAboveItAtTheBottomAndAlwaysOnTheScreen)
{
    const QSize panel(320, 400);
    struct Case
    {
        const char *name;
        QRect anchor;
        QRect available;
        QPoint expected;
    };
    const Case cases[] = {
        {"icon in a top bar: centred, under the bar", {1000, 0, 24, 24}, {0, 28, 1920, 1052}, {851, 28}},
        {"icon at the right end", {1890, 0, 24, 24}, {0, 28, 1920, 1052}, {1600, 28}},
        {"icon at the left end", {4, 0, 24, 24}, {0, 28, 1920, 1052}, {0, 28}},
        {"icon in a bottom bar", {1800, 1052, 24, 28}, {0, 0, 1920, 1052}, {1600, 652}},
        {"cursor in a top bar", {700, 10, 1, 1}, {0, 28, 1920, 1052}, {540, 28}},
        {"cursor in a bottom bar", {700, 1070, 1, 1}, {0, 0, 1920, 1050}, {540, 650}},
        {"click reported by a top bar's tray", {1000, 10, 1, 1}, {0, 0, 1024, 768}, {704, 11}},
        {"click reported by a bottom bar's tray", {1000, 760, 1, 1}, {0, 0, 1024, 768}, {704, 360}},
        {"second screen", {2900, 0, 24, 24}, {1920, 28, 1280, 996}, {2751, 28}},
        {"a screen too low for either side", {100, 200, 24, 24}, {0, 0, 800, 500}, {0, 100}},
    };
    for (const Case &each : cases) {
        const QPoint position = panelPosition(each.anchor, panel, each.available);
        EXPECT_EQ(position, each.expected) << each.name << ": " << position.x() << "," << position.y();
        EXPECT_TRUE(each.available.contains(QRect(position, panel)) ||
                    panel.height() > each.available.height())
            << each.name;
    }
}

// A tray's point comes from another program: any int, never an overflow (the sanitizer build stops
// at one), and the panel still lands on the screen.
TEST(PanelPlacement, anAnchorAtTheEndsOfTheIntRangeStillPlacesThePanelOnTheScreen)
{
    const QSize panel(320, 400);
    const QRect available(0, 28, 1920, 1052);
    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();
    struct Case
    {
        const char *name;
        QRect anchor; // from corners: a rectangle made from a point and a size would overflow here
        QPoint expected;
    };
    const Case cases[] = {
        {"far right and below", {QPoint(most, most), QPoint(most, most)}, {1600, 680}},
        {"far left and above", {QPoint(least, least), QPoint(least, least)}, {0, 28}},
        {"far right and above", {QPoint(most, least), QPoint(most, least)}, {1600, 28}},
        {"far left and below", {QPoint(least, most), QPoint(least, most)}, {0, 680}},
        {"spanning the whole range", {QPoint(least, least), QPoint(most, most)}, {0, 680}},
        {"a point just inside the range's ends", {QPoint(most - 1, 10), QPoint(most - 1, 10)}, {1600, 28}},
    };
    for (const Case &each : cases) {
        const QPoint position = panelPosition(each.anchor, panel, available);
        EXPECT_EQ(position, each.expected) << each.name << ": " << position.x() << "," << position.y();
        EXPECT_TRUE(available.contains(QRect(position, panel))) << each.name;
    }
}
