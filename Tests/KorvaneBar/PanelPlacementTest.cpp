#include "KorvaneBar/PanelPlacement.h"

#include <gtest/gtest.h>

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
