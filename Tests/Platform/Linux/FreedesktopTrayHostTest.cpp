#include "Platform/Linux/FreedesktopTrayHost.h"

#include "Platform/Linux/StatusNotifierItem.h"
#include "Platform/Linux/XEmbedTrayIcon.h"
#include "Platform/Linux/XEmbedTrayWatch.h"
#include "Support/Await.h"
#include "Support/FakeClock.h"
#include "Support/PrivateBus.h"
#include "Support/StandInStatusNotifierHost.h"

#include <gtest/gtest.h>
#include <memory>

using namespace korvane::platform;
using namespace korvane::testing;
using namespace std::chrono_literals;

namespace {

using Kind = FreedesktopTrayHost::Kind;

// An X11 tray that is there, or starts when the test says so.
class FakeXEmbedTray final : public XEmbedTrayWatch
{
    Q_OBJECT

public:
    bool running = false;

    bool present() const override { return running; }
    void start()
    {
        running = true;
        Q_EMIT appeared();
    }
};

class FreedesktopTrayHostTest : public ::testing::Test
{
protected:
    // A host that goes stops its grace period, whose pause then ends from the event loop.
    void TearDown() override
    {
        host.reset();
        EXPECT_TRUE(waitUntil([this] { return clock.sleeperCount() == 0; }));
    }

    void startWatcher(bool hostRegistered)
    {
        watcher = std::make_unique<StandInStatusNotifierHost>(watcherBus, hostRegistered);
        ASSERT_TRUE(watcher->start());
    }

    void watch(const QDBusConnection &connection, XEmbedTrayWatch *x11 = nullptr)
    {
        host = std::make_unique<FreedesktopTrayHost>(connection, x11, clock,
                                                     QStringLiteral("com.korvane.KorvaneBar"), 3s);
        QObject::connect(host.get(), &TrayHost::ready, [this] { ++readies; });
        host->watch();
    }

    // Lets the watcher answer whatever the host asked.
    bool settle() { return bus.flush(application) && bus.flush(watcherBus, application); }

    PrivateBus bus;
    QDBusConnection application = bus.connect();
    QDBusConnection watcherBus = bus.connect();
    std::unique_ptr<StandInStatusNotifierHost> watcher;
    FakeXEmbedTray x11Tray;
    FakeClock clock;
    std::unique_ptr<FreedesktopTrayHost> host;
    int readies = 0;
};

} // namespace

TEST_F(FreedesktopTrayHostTest, takesTheTrayThatIsThereAndPrefersTheWatcher)
{
    struct Case
    {
        const char *name;
        bool watcher;
        bool hostRegistered;
        bool x11;
        Kind kind;
    };
    const Case cases[] = {
        {"a watcher with a host", true, true, false, Kind::statusNotifierItem},
        {"an X11 tray", false, false, true, Kind::xembed},
        {"an X11 tray and a watcher without a host", true, false, true, Kind::xembed},
        {"both", true, true, true, Kind::statusNotifierItem},
    };
    for (const Case &each : cases) {
        readies = 0;
        if (each.watcher)
            startWatcher(each.hostRegistered);
        x11Tray.running = each.x11;
        watch(application, &x11Tray);

        EXPECT_TRUE(waitUntil([this] { return readies == 1; })) << each.name;
        EXPECT_EQ(host->kind(), each.kind) << each.name;
        EXPECT_TRUE(waitUntil([this] { return clock.sleeperCount() == 0; }))
            << each.name << ": no grace period";
        host.reset();
        watcher.reset();
    }
}

TEST_F(FreedesktopTrayHostTest, anX11TrayWaitsForTheWatchersAnswerButNotForTheGracePeriod)
{
    startWatcher(true);
    x11Tray.running = true;
    watch(application, &x11Tray);
    EXPECT_EQ(readies, 0) << "not before the watcher has answered";

    ASSERT_TRUE(waitUntil([this] { return readies == 1; }));
    EXPECT_EQ(host->kind(), Kind::statusNotifierItem);
}

TEST_F(FreedesktopTrayHostTest, withoutABusAnX11TrayIsTakenAtOnce)
{
    const UnreachableBus missing(QStringLiteral("korvane-no-session-bus"));
    x11Tray.running = true;
    watch(missing.connection(), &x11Tray);

    EXPECT_EQ(readies, 1);
    EXPECT_EQ(host->kind(), Kind::xembed);
    host.reset();
}

TEST_F(FreedesktopTrayHostTest, withNeitherTheTrayThatStartsLaterIsTakenAndTheWaitIsToldOnce)
{
    struct Case
    {
        const char *name;
        std::function<void()> start;
        Kind kind;
    };
    const Case cases[] = {
        {"a host registers with the watcher", [this] { watcher->registerHost(); }, Kind::statusNotifierItem},
        {"a watcher starts with its host", [this] { startWatcher(true); }, Kind::statusNotifierItem},
        {"an X11 tray starts", [this] { x11Tray.start(); }, Kind::xembed},
    };
    for (const Case &each : cases) {
        readies = 0;
        x11Tray.running = false;
        if (std::string_view(each.name) != "a watcher starts with its host")
            startWatcher(false);
        watch(application, &x11Tray);
        ASSERT_TRUE(settle());

        ::testing::internal::CaptureStderr();
        clock.advance(3s);
        QCoreApplication::processEvents();
        clock.advance(3s);
        QCoreApplication::processEvents();
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(told, "korvane-bar: no system tray is running; the icon appears as soon as one starts.\n")
            << each.name;
        EXPECT_EQ(readies, 0) << each.name;

        each.start();
        EXPECT_TRUE(waitUntil([this] { return readies == 1; })) << each.name;
        EXPECT_EQ(host->kind(), each.kind) << each.name;
        host.reset();
        watcher.reset();
    }
}

TEST_F(FreedesktopTrayHostTest, makesTheIconOfTheKindChosen)
{
    startWatcher(true);
    watch(application);
    ASSERT_TRUE(waitUntil([this] { return readies == 1; }));
    EXPECT_NE(dynamic_cast<StatusNotifierItem *>(host->makeIcon().get()), nullptr);

    const UnreachableBus missing(QStringLiteral("korvane-no-session-bus"));
    x11Tray.running = true;
    watch(missing.connection(), &x11Tray);
    EXPECT_NE(dynamic_cast<XEmbedTrayIcon *>(host->makeIcon().get()), nullptr);
    host.reset();
}

#include "FreedesktopTrayHostTest.moc"
