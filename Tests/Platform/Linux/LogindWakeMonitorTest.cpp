#include "Platform/Linux/LogindWakeMonitor.h"

#include "Support/LogCapture.h"
#include "Support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusMessage>

#include <gtest/gtest.h>
#include <memory>

using namespace korvane::platform;
using namespace korvane::testing;

namespace {

const QString logindName = QStringLiteral("org.freedesktop.login1");

void prepareForSleep(const QDBusConnection &sender, bool sleeping)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << sleeping;
    ASSERT_TRUE(sender.send(signal));
}

class LogindWakeMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(logind.registerService(logindName));
        monitor = std::make_unique<LogindWakeMonitor>(application);
        QObject::connect(monitor.get(), &WakeMonitor::woke, [this] { ++wakes; });
        // The monitor learns who owns the name from an answer of the daemon.
        ASSERT_TRUE(bus.flush(application));
    }

    PrivateBus bus;
    QDBusConnection application = bus.connect();
    QDBusConnection logind = bus.connect();
    std::unique_ptr<LogindWakeMonitor> monitor;
    int wakes = 0;
};

} // namespace

TEST_F(LogindWakeMonitorTest, wakesOnceWhenSleepEndsAndNotWhenItBegins)
{
    prepareForSleep(logind, true);
    ASSERT_TRUE(bus.flush(logind, application));
    EXPECT_EQ(wakes, 0);

    prepareForSleep(logind, false);
    ASSERT_TRUE(bus.flush(logind, application));
    EXPECT_EQ(wakes, 1);
}

TEST_F(LogindWakeMonitorTest, ignoresTheSignalFromAConnectionThatDoesNotOwnTheName)
{
    const QDBusConnection impostor = bus.connect();
    prepareForSleep(impostor, false);
    ASSERT_TRUE(bus.flush(impostor, application));
    EXPECT_EQ(wakes, 0);

    prepareForSleep(logind, false);
    ASSERT_TRUE(bus.flush(logind, application));
    EXPECT_EQ(wakes, 1);
}

TEST_F(LogindWakeMonitorTest, followsTheNameToItsNextOwner)
{
    QDBusConnection restarted = bus.connect();
    ASSERT_TRUE(logind.unregisterService(logindName));
    ASSERT_TRUE(restarted.registerService(logindName));
    ASSERT_TRUE(bus.flush(restarted, application));

    prepareForSleep(logind, false);
    ASSERT_TRUE(bus.flush(logind, application));
    EXPECT_EQ(wakes, 0) << "the former owner";

    prepareForSleep(restarted, false);
    ASSERT_TRUE(bus.flush(restarted, application));
    EXPECT_EQ(wakes, 1);
}

TEST(LogindWakeMonitorWithoutBus, staysQuiet)
{
    const UnreachableBus bus(QStringLiteral("korvane-no-system-bus"));
    const QDBusConnection &nowhere = bus.connection();
    ASSERT_FALSE(nowhere.isConnected());
    {
        const LogCapture log;
        const LogindWakeMonitor monitor(nowhere);
        QCoreApplication::processEvents();
        EXPECT_TRUE(LogCapture::messages().isEmpty()) << LogCapture::messages().join(u'\n').toStdString();
    }
}
