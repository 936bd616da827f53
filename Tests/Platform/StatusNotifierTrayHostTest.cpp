#include "Platform/StatusNotifierTrayHost.h"

#include "Support/Await.h"
#include "Support/FakeClock.h"
#include "Support/PrivateBus.h"

#include <QDBusMessage>

#include <gtest/gtest.h>
#include <memory>

using namespace korvane::platform;
using namespace korvane::testing;
using namespace std::chrono_literals;

namespace {

const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// The watcher's one property that tells whether a tray host has registered.
class FakeWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)

public:
    bool hostRegistered = false;

    bool isHostRegistered() const { return hostRegistered; }
};

class TrayHostTest : public ::testing::Test
{
protected:
    void startWatcher(bool hostRegistered)
    {
        watcher.hostRegistered = hostRegistered;
        ASSERT_TRUE(watcherBus.registerObject(watcherPath, &watcher, QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(watcherBus.registerService(watcherName));
    }

    void watch(const QDBusConnection &connection)
    {
        host = std::make_unique<StatusNotifierTrayHost>(connection, clock, 3s);
        QObject::connect(host.get(), &TrayHost::ready, [this] { ++readies; });
        host->watch();
    }

    PrivateBus bus;
    QDBusConnection application = bus.connect();
    QDBusConnection watcherBus = bus.connect();
    FakeWatcher watcher;
    FakeClock clock;
    std::unique_ptr<StatusNotifierTrayHost> host;
    int readies = 0;
};

} // namespace

TEST_F(TrayHostTest, isReadyAsSoonAsTheWatcherKnowsAHost)
{
    startWatcher(true);
    watch(application);

    EXPECT_TRUE(waitUntil([this] { return readies == 1; }));
    EXPECT_TRUE(waitUntil([this] { return clock.sleeperCount() == 0; })) << "the grace period is over";
}

TEST_F(TrayHostTest, isReadyWhenAHostRegistersLater)
{
    startWatcher(false);
    watch(application);
    ASSERT_TRUE(bus.flush(watcherBus, application));
    ASSERT_EQ(readies, 0);

    ASSERT_TRUE(watcherBus.send(QDBusMessage::createSignal(watcherPath, watcherName,
                                                           QStringLiteral("StatusNotifierHostRegistered"))));
    ASSERT_TRUE(bus.flush(watcherBus, application));
    EXPECT_EQ(readies, 1);

    clock.advance(3s);
    QCoreApplication::processEvents();
    EXPECT_EQ(readies, 1) << "ready once";
}

TEST_F(TrayHostTest, isReadyAfterTheGracePeriodWithoutAHost)
{
    startWatcher(false);
    watch(application);
    ASSERT_TRUE(bus.flush(watcherBus, application));

    clock.advance(3s - 1ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(readies, 0);
    clock.advance(1ms);
    EXPECT_TRUE(waitUntil([this] { return readies == 1; }));
}

TEST_F(TrayHostTest, withoutABusOnlyTheGracePeriodCounts)
{
    const UnreachableBus missing(QStringLiteral("korvane-no-session-bus"));
    const QDBusConnection &nowhere = missing.connection();
    ASSERT_FALSE(nowhere.isConnected());
    watch(nowhere);
    QCoreApplication::processEvents();
    EXPECT_EQ(readies, 0);

    clock.advance(3s);
    EXPECT_TRUE(waitUntil([this] { return readies == 1; }));
    host.reset();
}

#include "StatusNotifierTrayHostTest.moc"
