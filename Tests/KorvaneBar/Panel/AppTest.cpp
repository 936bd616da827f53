#include "App.h"

#include "KorvaneBar/ModelRig.h"
#include "OrbelImage.h"
#include "Panel/Style.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;

namespace {

class AppTest : public ::testing::Test
{
protected:
    KorvaneBarApp &start()
    {
        app = std::make_unique<KorvaneBarApp>(platform.ports(), QProcessEnvironment());
        return *app;
    }

    static QRgb irisOf(const QSystemTrayIcon &icon) { return icon.icon().pixmap(64).toImage().pixel(32, 32); }

    FakePlatform platform;
    std::unique_ptr<KorvaneBarApp> app;
};

} // namespace

TEST_F(AppTest, makesTheTrayIconOnlyOnceATrayHostIsThere)
{
    KorvaneBarApp &korvane = start();
    EXPECT_EQ(platform.trayHost.watches, 1);
    EXPECT_EQ(korvane.trayIcon(), nullptr);

    platform.trayHost.appear();

    ASSERT_NE(korvane.trayIcon(), nullptr);
    EXPECT_EQ(korvane.trayIcon()->toolTip(), QStringLiteral("Korvane"));
    EXPECT_EQ(korvane.trayIcon()->icon().availableSizes(),
              (QList<QSize>{QSize(22, 22), QSize(32, 32), QSize(48, 48), QSize(64, 64)}));
}

TEST_F(AppTest, theIconFollowsTheModelsIconState)
{
    KorvaneBarApp &korvane = start();
    platform.trayHost.appear();
    EXPECT_EQ(irisOf(*korvane.trayIcon()), style::stateColor(OrbelState::idle).rgb());

    ASSERT_TRUE(waitUntil([&] { return korvane.model().phase().kind() == Phase::Kind::signedOut; }));

    EXPECT_EQ(irisOf(*korvane.trayIcon()), style::stateColor(OrbelState::offline).rgb());
}

TEST_F(AppTest, aClickOpensThePanelUnderTheIconInsideTheScreenAndASecondClickClosesIt)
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
TEST_F(AppTest, aSecondStartOpensThePanelAtTheCursorAndLeavesItOpen)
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

TEST_F(AppTest, thePanelSpeaksTheFirstPreferredLanguageAndEnglishWithoutOne)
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

TEST_F(AppTest, theLaunchHookBindsTheApplicationsModel)
{
    KorvaneBarApp &korvane = start();
    EXPECT_FALSE(korvane.model().delegateAttached());

    korvane.delegate().applicationDidFinishLaunching();

    EXPECT_TRUE(korvane.model().delegateAttached());
    EXPECT_TRUE(korvane.delegate().onPushToken && korvane.delegate().onPushFailure &&
                korvane.delegate().onPushTap);
}
