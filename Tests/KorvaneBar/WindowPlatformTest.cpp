#include "KorvaneBar/WindowPlatform.h"

#include "KorvaneBar/KorvaneBarApp.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace korvane::bar;

// Under XWayland the panel's grab would miss every click on a Wayland surface and keep the keyboard.
TEST(WindowPlatform, aWaylandSessionRunsOnWaylandEvenWithXWaylandUnlessTheUserChose)
{
    struct Case
    {
        const char *name;
        QByteArrayList environment;
        QByteArrayList arguments;
        QByteArray platform;
    };
    const Case cases[] = {
        {"Wayland with XWayland", {"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}, {}, "wayland;xcb"},
        {"Wayland alone", {"WAYLAND_DISPLAY=wayland-0"}, {}, "wayland;xcb"},
        {"X11 alone", {"DISPLAY=:0"}, {}, {}},
        {"an empty WAYLAND_DISPLAY", {"WAYLAND_DISPLAY=", "DISPLAY=:0"}, {}, {}},
        {"the user chose by the environment",
         {"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM=wayland"},
         {},
         {}},
        {"the user chose by an argument",
         {"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"},
         {"-platform", "wayland"},
         {}},
    };
    for (const Case &each : cases) {
        QProcessEnvironment environment;
        for (const QByteArray &entry : each.environment) {
            const qsizetype equals = entry.indexOf('=');
            environment.insert(QString::fromUtf8(entry.left(equals)),
                               QString::fromUtf8(entry.mid(equals + 1)));
        }
        EXPECT_EQ(preferredQtPlatform(environment, QByteArrayList{"korvane-bar"} + each.arguments),
                  each.platform)
            << each.name;
    }
}

TEST(WindowPlatform, onlyOnWaylandItselfIsThePanelAnOrdinaryWindow)
{
    EXPECT_EQ(panelWindowOn(u"wayland"), PanelWindow::ordinaryWindow);
    EXPECT_EQ(panelWindowOn(u"wayland-egl"), PanelWindow::ordinaryWindow);
    EXPECT_EQ(panelWindowOn(u"xcb"), PanelWindow::popupAtIcon);
    EXPECT_EQ(panelWindowOn(u"offscreen"), PanelWindow::popupAtIcon);
}
