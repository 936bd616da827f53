#include "Platform/Linux/FreedesktopNotifications.h"

#include "Platform/Linux/UnavailablePushMessaging.h"
#include "Platform/Linux/UnavailableRemoteNotifications.h"
#include "Support/Await.h"
#include "Support/PrivateBus.h"

#include <QDBusMessage>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::platform;
using namespace korvane::testing;

namespace {

const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString notificationsInterface = QStringLiteral("org.freedesktop.Notifications");
const QString desktopEntry = QStringLiteral("com.korvane.KorvaneBar");

// A notification server that records what it is asked to show.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification
    {
        uint id = 0;
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    explicit FakeNotificationServer(QDBusConnection bus)
    {
        bus.registerObject(notificationsPath, this, QDBusConnection::ExportAllSlots);
        bus.registerService(notificationsInterface);
    }

    QList<Notification> notifications;

public Q_SLOTS:
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions")}; }

    uint Notify(const QString &appName, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int)
    {
        const uint id = uint(notifications.size()) + 1;
        notifications.append(Notification{id, appName, summary, body, actions, hints});
        return id;
    }
};

// Sends a signal of the notification interface, as a server (or anybody else) would.
void emitSignal(const QDBusConnection &from, const QString &name, const QVariantList &arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(notificationsPath, notificationsInterface, name);
    signal.setArguments(arguments);
    from.send(signal);
}

NotificationPayload payload(const QString &organization)
{
    return {{QStringLiteral("org_id"), organization}, {QStringLiteral("event"), QStringLiteral("down")}};
}

class FreedesktopNotificationsTest : public ::testing::Test
{
protected:
    // Shows a notification and returns the id the server gave it, once the adapter knows it too.
    uint shown(const NotificationPayload &data, bool quiet = false)
    {
        const auto before = server.notifications.size();
        notifications.show(QStringLiteral("Checkout is down"), QStringLiteral("Since 10:02"), data, quiet);
        EXPECT_TRUE(waitUntil([&] { return server.notifications.size() > before; }));
        EXPECT_TRUE(bus.flush(serverBus, clientBus));
        return server.notifications.isEmpty() ? 0 : server.notifications.constLast().id;
    }

    void invoke(const QDBusConnection &from, uint id, const QString &action)
    {
        emitSignal(from, QStringLiteral("ActionInvoked"), {id, action});
        EXPECT_TRUE(bus.flush(from, clientBus));
    }

    PrivateBus bus;
    QDBusConnection serverBus = bus.connect();
    QDBusConnection clientBus = bus.connect();
    FakeNotificationServer server{serverBus};
    FreedesktopNotifications notifications{clientBus, desktopEntry};
    QSignalSpy opened{&notifications, &UserNotifications::opened};
};

TEST_F(FreedesktopNotificationsTest, NotifyCarriesTheHintsOfQuietAndNormalNotifications)
{
    struct Case
    {
        bool quiet;
        uchar urgency;
    };
    for (const Case &c : {Case{true, 0}, Case{false, 1}}) {
        SCOPED_TRACE(c.quiet ? "quiet" : "normal");
        shown(payload(QStringLiteral("org_1")), c.quiet);
        ASSERT_FALSE(server.notifications.isEmpty());
        const auto &notification = server.notifications.constLast();

        EXPECT_EQ(notification.appName, u"Korvane");
        EXPECT_EQ(notification.summary, u"Checkout is down");
        EXPECT_EQ(notification.body, u"Since 10:02");
        EXPECT_EQ(notification.actions, (QStringList{QStringLiteral("default"), QString()}));

        const QVariant urgency = notification.hints.value(QStringLiteral("urgency"));
        EXPECT_EQ(urgency.metaType(), QMetaType::fromType<uchar>()) << "urgency must travel as a byte";
        EXPECT_EQ(urgency.value<uchar>(), c.urgency);
        EXPECT_EQ(notification.hints.value(QStringLiteral("desktop-entry")), desktopEntry);
        const QVariant suppressSound = notification.hints.value(QStringLiteral("suppress-sound"));
        EXPECT_EQ(suppressSound, c.quiet ? QVariant(true) : QVariant());
    }
}

TEST_F(FreedesktopNotificationsTest, TheDefaultActionOpensTheNotificationWithItsPayload)
{
    const NotificationPayload data = payload(QStringLiteral("org_1"));
    const uint id = shown(data);
    shown(payload(QStringLiteral("org_2")));
    invoke(serverBus, id, QStringLiteral("default"));

    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.constFirst().constFirst().value<NotificationPayload>(), data);
}

TEST_F(FreedesktopNotificationsTest, SignalsThatAreNotOursOpenNothing)
{
    struct Case
    {
        const char *name;
        bool fromServer;
        uint idOffset; // added to the id the server gave
        QString action;
    };
    const Case cases[] = {
        {"unknown id", true, 100, QStringLiteral("default")},
        {"another action", true, 0, QStringLiteral("snooze")},
        {"another sender", false, 0, QStringLiteral("default")},
    };
    const QDBusConnection impostor = bus.connect();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        const uint id = shown(payload(QStringLiteral("org_1"))) + c.idOffset;
        invoke(c.fromServer ? serverBus : impostor, id, c.action);
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST_F(FreedesktopNotificationsTest, AClosedNotificationIsForgotten)
{
    const uint id = shown(payload(QStringLiteral("org_1")));
    emitSignal(serverBus, QStringLiteral("NotificationClosed"), {id, uint(2)});
    invoke(serverBus, id, QStringLiteral("default"));

    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(FreedesktopNotificationsTest, PermissionIsGrantedWhileANotificationServerAnswers)
{
    const auto answered = finish(notifications.requestAuthorization());
    ASSERT_TRUE(answered.succeeded());
    EXPECT_TRUE(*answered.value);
}

TEST(FreedesktopNotificationsPermission, IsRefusedWithoutAServerOrWithoutABus)
{
    PrivateBus bus;
    FreedesktopNotifications withoutServer(bus.connect(), desktopEntry);
    FreedesktopNotifications withoutBus(QDBusConnection(QStringLiteral("no bus")), desktopEntry);

    for (FreedesktopNotifications *notifications : {&withoutServer, &withoutBus}) {
        const auto answered = finish(notifications->requestAuthorization());
        ASSERT_TRUE(answered.succeeded());
        EXPECT_FALSE(*answered.value);
    }
}

TEST(FreedesktopNotificationsUnavailablePush, RegistrationFailsAfterTheCallAndMessagingStaysUnconfigured)
{
    UnavailableRemoteNotifications remote;
    QSignalSpy failed(&remote, &RemoteNotifications::failedToRegister);
    remote.registerForRemoteNotifications();
    EXPECT_TRUE(failed.isEmpty()) << "the caller must not be re-entered";
    ASSERT_TRUE(waitUntil([&] { return !failed.isEmpty(); }));
    EXPECT_FALSE(failed.constFirst().constFirst().toString().isEmpty());

    UnavailablePushMessaging messaging;
    EXPECT_FALSE(messaging.configure(QStringLiteral("/usr/share/korvane/push-messaging.json")));
    EXPECT_FALSE(messaging.isConfigured());
}

} // namespace

#include "FreedesktopNotificationsTest.moc"
