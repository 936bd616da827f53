#include "KorvaneBar/PushRelay.h"

#include "KorvaneBar/AppDelegate.h"
#include "KorvaneBar/PushPayload.h"
#include "Support/FakePushMessaging.h"
#include "Support/FakeRemoteNotifications.h"
#include "Support/FakeUserNotifications.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;

namespace {

TEST(PushRelayPushData, KeepsOnlyTextValues)
{
    const QVariantMap userInfo{
        {QStringLiteral("org_id"), QStringLiteral("org_1")},
        {QStringLiteral("event"), QStringLiteral("down")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("count"), 3},
        {QStringLiteral("ratio"), 0.5},
        {QStringLiteral("muted"), true},
        {QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), QStringLiteral("Down")}}},
        {QStringLiteral("tags"), QVariantList{QStringLiteral("a")}},
        {QStringLiteral("names"), QStringList{QStringLiteral("a")}},
        {QStringLiteral("bytes"), QByteArray("raw")},
        {QStringLiteral("nothing"), QVariant()},
    };
    const PushData expected{
        {QStringLiteral("org_id"), QStringLiteral("org_1")},
        {QStringLiteral("event"), QStringLiteral("down")},
        {QStringLiteral("empty"), QString()},
    };
    EXPECT_EQ(pushData(userInfo), expected);
    EXPECT_TRUE(pushData({{QStringLiteral("org_id"), 42}}).isEmpty());
}

TEST(PushRelayPresentation, QuietEventsAreOnlyListed)
{
    struct Case
    {
        std::optional<QString> event;
        Presentation presentation;
    };
    const Case cases[] = {
        {QStringLiteral("recovered"), Presentation::listOnly},
        {QStringLiteral("acknowledged"), Presentation::listOnly},
        {QStringLiteral("test"), Presentation::listOnly},
        {QStringLiteral("down"), Presentation::bannerListAndSound},
        {QStringLiteral("Recovered"), Presentation::bannerListAndSound},
        {std::nullopt, Presentation::bannerListAndSound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event.value_or(QStringLiteral("(none)")).toStdString());
        PushData data{{QStringLiteral("org_id"), QStringLiteral("org_1")}};
        if (c.event)
            data.insert(QStringLiteral("event"), *c.event);
        EXPECT_EQ(presentation(data), c.presentation);
    }
}

TEST(PushRelayConfiguration, IsFoundOnlyWhenTheResourceFolderHoldsIt)
{
    QTemporaryDir resources;
    EXPECT_EQ(pushConfigurationFile(resources.path()), std::nullopt);

    const QString file = QDir(resources.path()).filePath(QStringLiteral("push-messaging.json"));
    QFile configuration(file);
    ASSERT_TRUE(configuration.open(QIODevice::WriteOnly));
    configuration.close();
    EXPECT_EQ(pushConfigurationFile(resources.path()), file);
}

struct LogLine
{
    QtMsgType type;
    QByteArray category;
    QString message;
};

// Every log line written while a test runs.
QList<LogLine> logLines;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    logLines.append(LogLine{type, context.category, message});
}

class PushRelayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        logLines.clear();
        m_previousHandler = qInstallMessageHandler(capture);
    }
    void TearDown() override { qInstallMessageHandler(m_previousHandler); }

    QStringList pushLogLines() const
    {
        QStringList lines;
        for (const LogLine &line : std::as_const(logLines)) {
            if (line.category == "korvane.push")
                lines.append(line.message);
        }
        return lines;
    }

    FakeRemoteNotifications remote;
    FakePushMessaging messaging;
    FakeUserNotifications notifications;
    PushRelay relay{remote, messaging, notifications};

private:
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(PushRelayTest, HandsTheDeviceTokenToTheMessagingClient)
{
    const QByteArray deviceToken = QByteArray::fromHex("a1b2c3d4e5f60718");
    remote.deliverDeviceToken(deviceToken);

    EXPECT_EQ(messaging.deviceTokens, QList<QByteArray>{deviceToken});
    EXPECT_EQ(pushLogLines(), QStringList{QStringLiteral("APNs token received")});
    EXPECT_EQ(logLines.constFirst().type, QtInfoMsg);
}

TEST_F(PushRelayTest, ReportsAFailedRegistration)
{
    QSignalSpy failed(&relay, &PushRelay::registrationFailed);
    remote.fail(QStringLiteral("No network connection."));

    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(pushLogLines(),
              QStringList{QStringLiteral("APNs registration failed: No network connection.")});
    EXPECT_EQ(logLines.constFirst().type, QtCriticalMsg);
}

TEST_F(PushRelayTest, ForwardsARegistrationTokenAndIgnoresAnAbsentOne)
{
    relay.install();
    QSignalSpy tokens(&relay, &PushRelay::tokenReceived);

    messaging.deliverRegistrationToken(std::nullopt);
    EXPECT_TRUE(tokens.isEmpty());
    EXPECT_TRUE(logLines.isEmpty());

    messaging.deliverRegistrationToken(QStringLiteral("fcm-token"));
    ASSERT_EQ(tokens.size(), 1);
    EXPECT_EQ(tokens.constFirst().constFirst().toString(), u"fcm-token");
    EXPECT_EQ(pushLogLines(), QStringList{QStringLiteral("FCM token received")});
    EXPECT_EQ(logLines.constFirst().type, QtInfoMsg);
}

TEST_F(PushRelayTest, PresentsMessagesQuietlyOrWithABanner)
{
    relay.install();
    const QVariantMap recovered{{QStringLiteral("event"), QStringLiteral("recovered")},
                                {QStringLiteral("org_id"), QStringLiteral("org_1")},
                                {QStringLiteral("count"), 2}};
    const QVariantMap down{{QStringLiteral("event"), QStringLiteral("down")}};
    messaging.deliverMessage(QStringLiteral("Checkout is up"), QStringLiteral("After 4 minutes"), recovered);
    messaging.deliverMessage(QStringLiteral("Checkout is down"), QString(), down);

    const QList<FakeUserNotifications::Shown> expected{
        {QStringLiteral("Checkout is up"),
         QStringLiteral("After 4 minutes"),
         {{QStringLiteral("event"), QStringLiteral("recovered")},
          {QStringLiteral("org_id"), QStringLiteral("org_1")}},
         true},
        {QStringLiteral("Checkout is down"),
         QString(),
         {{QStringLiteral("event"), QStringLiteral("down")}},
         false},
    };
    EXPECT_EQ(notifications.shown, expected);
}

TEST_F(PushRelayTest, ForwardsAnOpenedNotification)
{
    relay.install();
    QSignalSpy opened(&relay, &PushRelay::opened);
    for (const PushData &data : {PushData{{QStringLiteral("org_id"), QStringLiteral("org_1")}}, PushData{}})
        notifications.open(data);

    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0).constFirst().value<PushData>(),
              (PushData{{QStringLiteral("org_id"), QStringLiteral("org_1")}}));
    EXPECT_EQ(opened.at(1).constFirst().value<PushData>(), PushData{});
}

TEST_F(PushRelayTest, BeforeInstallingOnlyTheRegistrationOutcomeIsRelayed)
{
    QSignalSpy tokens(&relay, &PushRelay::tokenReceived);
    QSignalSpy opened(&relay, &PushRelay::opened);
    messaging.deliverRegistrationToken(QStringLiteral("fcm-token"));
    messaging.deliverMessage(QStringLiteral("Checkout is down"), QString(), {});
    notifications.open({});
    remote.deliverDeviceToken("device");

    EXPECT_TRUE(tokens.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(notifications.shown.isEmpty());
    EXPECT_EQ(messaging.deviceTokens, QList<QByteArray>{"device"});
}

TEST_F(PushRelayTest, NoLogLineEverHoldsAToken)
{
    relay.install();
    const QByteArray deviceToken = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    const QString registrationToken = QStringLiteral("dX3kR9-registration:APA91bH7");
    const QStringList secrets{QString::fromLatin1(deviceToken.toHex()),
                              QString::fromLatin1(deviceToken.toBase64()),
                              QString::fromLatin1(deviceToken.toHex(' ')), registrationToken};

    remote.deliverDeviceToken(deviceToken);
    messaging.deliverRegistrationToken(registrationToken);
    messaging.deliverRegistrationToken(registrationToken);
    remote.fail(QStringLiteral("The request timed out."));
    messaging.deliverMessage(QStringLiteral("Checkout is down"), QString(), {});
    notifications.open({});

    ASSERT_FALSE(logLines.isEmpty());
    for (const LogLine &line : std::as_const(logLines)) {
        for (const QString &secret : secrets)
            EXPECT_FALSE(line.message.contains(secret, Qt::CaseInsensitive)) << line.message.toStdString();
        EXPECT_FALSE(line.message.toLatin1().contains(deviceToken));
    }
}

} // namespace
