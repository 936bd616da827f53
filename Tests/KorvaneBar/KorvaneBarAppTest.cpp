#include "KorvaneBar/KorvaneBarApp.h"

#include "KorvaneBar/ModelRig.h"
#include "KorvaneBar/OrbelImage.h"
#include "KorvaneBar/Panel/LinkButton.h"
#include "KorvaneBar/Panel/Style.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;
using Reason = StateModel::SignedOutReason;

namespace {

class KorvaneBarAppTest : public ::testing::Test
{
protected:
    KorvaneBarApp &start(PanelWindow panelWindow = PanelWindow::popupAtIcon)
    {
        app = std::make_unique<KorvaneBarApp>(platform.ports(), QProcessEnvironment(), panelWindow);
        return *app;
    }

    static QRgb irisOf(const platform::TrayIcon &icon)
    {
        return icon.icon().pixmap(64).toImage().pixel(32, 32);
    }

    FakePlatform platform;
    std::unique_ptr<KorvaneBarApp> app;
};

} // namespace

TEST_F(KorvaneBarAppTest, makesTheTrayIconOnlyOnceATrayHostIsThere)
{
    KorvaneBarApp &korvane = start();
    EXPECT_EQ(platform.trayHost.watches, 1);
    EXPECT_EQ(korvane.trayIcon(), nullptr);

    platform.trayHost.appear();

    ASSERT_NE(korvane.trayIcon(), nullptr);
    EXPECT_EQ(korvane.trayIcon(), platform.trayHost.icon);
    EXPECT_TRUE(platform.trayHost.icon->shown);
    EXPECT_EQ(korvane.trayIcon()->toolTip(), QStringLiteral("Korvane"));
    EXPECT_EQ(korvane.trayIcon()->icon().availableSizes(),
              (QList<QSize>{QSize(22, 22), QSize(32, 32), QSize(48, 48), QSize(64, 64)}));
}

TEST_F(KorvaneBarAppTest, aClickOnTheIconOpensThePanelWhereTheTraySaysAndOnItsSideOfTheScreen)
{
    KorvaneBarApp &korvane = start();
    platform.trayHost.appear();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        const char *name;
        QRect anchor;
        bool below;
    };
    const Case cases[] = {
        {"a point at the top right", {screen.right() - 24, screen.top() + 10, 1, 1}, true},
        {"a point at the bottom right", {screen.right() - 24, screen.bottom() - 8, 1, 1}, false},
        {"an icon's geometry at the top", {screen.left() + 100, screen.top(), 22, 22}, true},
    };
    for (const Case &each : cases) {
        platform.trayHost.icon->click(each.anchor);
        ASSERT_NE(korvane.panel(), nullptr) << each.name;
        const QRect panel = korvane.panel()->geometry();
        EXPECT_TRUE(screen.contains(panel)) << each.name;
        if (each.below)
            EXPECT_EQ(panel.top(), each.anchor.bottom() + 1) << each.name;
        else
            EXPECT_EQ(panel.bottom(), each.anchor.top() - 1) << each.name;
        EXPECT_LE(panel.left(), each.anchor.left()) << each.name;
        EXPECT_GE(panel.right(), each.anchor.right()) << each.name;

        platform.trayHost.icon->click(each.anchor);
        ASSERT_TRUE(waitUntil([&] { return korvane.panel() == nullptr; })) << each.name;
    }
}

TEST_F(KorvaneBarAppTest, whereWindowsCannotBePlacedThePanelIsAWindowThatClosesOnEscapeAndOnLosingTheFocus)
{
    KorvaneBarApp &korvane = start(PanelWindow::ordinaryWindow);
    const auto send = [](QWidget &panel, QEvent::Type type) {
        QEvent event(type);
        QCoreApplication::sendEvent(&panel, &event);
    };
    const std::pair<const char *, std::function<void(QWidget &)>> closings[] = {
        {"Escape",
         [](QWidget &panel) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&panel, &escape);
         }},
        {"a click elsewhere once the pointer was over it",
         [&](QWidget &panel) {
             send(panel, QEvent::Enter);
             send(panel, QEvent::Leave);
             send(panel, QEvent::WindowDeactivate);
         }},
        {"a click elsewhere before the pointer came",
         [&](QWidget &panel) {
             send(panel, QEvent::WindowDeactivate);
             platform.clock.advance(KorvaneBarApp::focusGrace);
         }},
    };
    for (const auto &[name, close] : closings) {
        korvane.togglePanel({0, 0, 22, 22});
        ASSERT_NE(korvane.panel(), nullptr) << name;
        EXPECT_EQ(korvane.panel()->windowType(), Qt::Window) << name;
        EXPECT_EQ(korvane.panel()->windowTitle(), QStringLiteral("Korvane")) << name;

        close(*korvane.panel());

        EXPECT_TRUE(waitUntil([&] { return korvane.panel() == nullptr; })) << name;
    }
}

// With focus following the mouse, the pointer's way from the bar to the panel hands the focus to
// the windows it crosses, and back to the panel when it arrives: the panel must still be there.
TEST_F(KorvaneBarAppTest, aPanelWindowKeepsOpenWhileThePointerCrossesOtherWindowsOnItsWay)
{
    KorvaneBarApp &korvane = start(PanelWindow::ordinaryWindow);
    korvane.togglePanel({0, 0, 22, 22});
    ASSERT_NE(korvane.panel(), nullptr);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(korvane.panel(), &deactivate);
    platform.clock.advance(KorvaneBarApp::focusGrace / 2);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(korvane.panel(), &activate);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(korvane.panel(), &enter);

    platform.clock.advance(KorvaneBarApp::focusGrace * 2);
    QCoreApplication::processEvents();

    ASSERT_NE(korvane.panel(), nullptr);
    EXPECT_TRUE(korvane.panel()->isVisible());
}

TEST_F(KorvaneBarAppTest, theIconFollowsTheModelsIconState)
{
    KorvaneBarApp &korvane = start();
    platform.trayHost.appear();
    EXPECT_EQ(irisOf(*korvane.trayIcon()), style::stateColor(OrbelState::idle).rgb());

    ASSERT_TRUE(waitUntil([&] { return korvane.model().phase().kind() == Phase::Kind::signedOut; }));

    EXPECT_EQ(irisOf(*korvane.trayIcon()), style::stateColor(OrbelState::offline).rgb());
}

TEST_F(KorvaneBarAppTest, theIconsOutlineFollowsTheBarsTone)
{
    KorvaneBarApp &korvane = start();
    platform.trayHost.appear();
    // The middle of the upper lid's stroke in the 64-pixel image.
    const auto upperLid = [&] { return korvane.trayIcon()->icon().pixmap(64).toImage().pixelColor(32, 14); };
    for (const platform::BarTone tone : {platform::BarTone::light, platform::BarTone::dark}) {
        platform.appearance.setBarTone(tone);
        EXPECT_EQ(upperLid(), OrbelImage::outlineFor(tone).stroke) << int(tone);
    }
}

TEST_F(KorvaneBarAppTest, aClickOpensThePanelUnderTheIconInsideTheScreenAndASecondClickClosesIt)
{
    KorvaneBarApp &korvane = start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect icon(screen.right() - 20, screen.top(), 22, 22);

    korvane.togglePanel(icon);

    ASSERT_NE(korvane.panel(), nullptr);
    EXPECT_TRUE(korvane.panel()->isVisible());
    EXPECT_EQ(korvane.panel()->width(), Panel::panelWidth);
    EXPECT_TRUE(screen.contains(korvane.panel()->geometry()));
    EXPECT_EQ(korvane.panel()->y(), icon.bottom() + 1);

    korvane.togglePanel(icon);
    EXPECT_TRUE(waitUntil([&] { return korvane.panel() == nullptr; }));
}

// A second start of the application asks the running one to show itself: it opens the panel at the
// cursor, as for a click whose icon tells no geometry, and leaves an open panel open.
TEST_F(KorvaneBarAppTest, aSecondStartOpensThePanelAtTheCursorAndLeavesItOpen)
{
    KorvaneBarApp &korvane = start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCursor::setPos(screen.center());

    Q_EMIT platform.reopen.reopened();
    ASSERT_NE(korvane.panel(), nullptr);
    const Panel *opened = korvane.panel();
    EXPECT_TRUE(opened->isVisible());
    EXPECT_TRUE(screen.contains(opened->geometry()));
    EXPECT_EQ(opened->y(), screen.center().y() + 1);

    Q_EMIT platform.reopen.reopened();
    QCoreApplication::processEvents();
    EXPECT_EQ(korvane.panel(), opened);
    EXPECT_TRUE(opened->isVisible());
}

TEST_F(KorvaneBarAppTest, thePanelSpeaksTheFirstPreferredLanguageAndEnglishWithoutOne)
{
    const std::pair<QStringList, const char *> cases[] = {
        {{QStringLiteral("de-DE"), QStringLiteral("en-US")}, "Bei Korvane anmelden"},
        {{QStringLiteral("fr-FR"), QStringLiteral("de-DE")}, "Sign in to Korvane"},
        {{}, "Sign in to Korvane"},
    };
    KorvaneBarApp &korvane = start();
    ASSERT_TRUE(waitUntil([&] { return korvane.model().phase().kind() == Phase::Kind::signedOut; }));
    for (const auto &[languages, title] : cases) {
        platform.application.languages = languages;
        korvane.togglePanel({0, 0, 22, 22});
        ASSERT_NE(korvane.panel(), nullptr);
        EXPECT_EQ(korvane.panel()->findChild<QLabel *>(QStringLiteral("title"))->text().toStdString(), title);
        korvane.togglePanel({0, 0, 22, 22});
        ASSERT_TRUE(waitUntil([&] { return korvane.panel() == nullptr; }));
    }
}

// The panel is a popup that holds the keyboard and the mouse: whatever it hands to the browser finds
// it closed, so the page gets the first click and the typing.
TEST_F(KorvaneBarAppTest, thePanelClosesBeforeAPageOpens)
{
    const struct
    {
        const char *name;
        bool signedIn;
        std::function<void(Panel &)> act;
    } cases[] = {
        {"the sign-in button", false,
         [](Panel &panel) { panel.findChild<QPushButton *>(QStringLiteral("signIn"))->click(); }},
        {"Return on the sign-in view", false, [](Panel &panel) { QTest::keyClick(&panel, Qt::Key_Return); }},
        {"the web application's link", true,
         [](Panel &panel) { panel.findChild<LinkButton *>(QStringLiteral("link"))->click(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform desktop;
        desktop.identity.browser = &desktop.urls;
        if (c.signedIn)
            desktop.identity.signInAs(QStringLiteral("sess_1"));
        KorvaneBarApp korvane(desktop.ports(), QProcessEnvironment());
        const Phase shown = c.signedIn ? Phase::noOrganization() : Phase::signedOut(Reason::none);
        ASSERT_TRUE(waitUntil([&] { return korvane.model().phase() == shown; }));
        std::optional<bool> openWhenThePageOpened;
        desktop.urls.whenOpening = [&](const QUrl &) {
            openWhenThePageOpened = korvane.panel() && korvane.panel()->isVisible();
        };

        korvane.togglePanel({0, 0, 22, 22});
        ASSERT_NE(korvane.panel(), nullptr);
        korvane.panel()->activateWindow();
        c.act(*korvane.panel());

        ASSERT_TRUE(waitUntil([&] { return desktop.urls.opened.size() == 1; }));
        EXPECT_EQ(openWhenThePageOpened, false);
        EXPECT_TRUE(waitUntil([&] { return korvane.panel() == nullptr; }));
    }
}

TEST_F(KorvaneBarAppTest, theLaunchHookBindsTheApplicationsModel)
{
    KorvaneBarApp &korvane = start();
    EXPECT_FALSE(korvane.model().delegateAttached());

    korvane.delegate().launched();

    EXPECT_TRUE(korvane.model().delegateAttached());
    EXPECT_TRUE(korvane.delegate().onPushToken && korvane.delegate().onPushFailure &&
                korvane.delegate().onPushTap);
}
