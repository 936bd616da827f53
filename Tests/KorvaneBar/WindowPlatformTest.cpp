#include "KorvaneBar/WindowPlatform.h"

#include "KorvaneBar/KorvaneBarApp.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace korvane::bar;

TEST(WindowPlatform, aWaylandSessionWithXWaylandRunsOnX11UnlessTheUserChose)
{
    struct Case
    {
        const char *name;
        QByteArrayList environment;
        QByteArrayList arguments;
        QByteArray platform;
    };
    const Case cases[] = {
        {"Wayland with XWayland", {"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}, {}, "xcb;wayland"},
        {"Wayland alone", {"WAYLAND_DISPLAY=wayland-0"}, {}, {}},
        {"X11 alone", {"DISPLAY=:0"}, {}, {}},
        {"an empty DISPLAY", {"WAYLAND_DISPLAY=wayland-0", "DISPLAY="}, {}, {}},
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
