#include "KorvaneBar/AppDelegate.h"
#include "KorvaneBar/ModelRig.h"
#include "Support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;
using Problem = StateModel::PushProblem;

namespace {

const QString registrationToken = QStringLiteral("fcm:APA91bH-registration-7Qx");
const QByteArray deviceToken = QByteArray::fromHex("0a1b2c3d4e5f60718293a4b5c6d7e8f9");
const QString devicesPath = QStringLiteral("/v1/devices");
const QString webBase = QStringLiteral("https://web.korvane.test/");
const QByteArray pushCategory = "korvane.push";

QString devicePath(const QString &id)
{
    return devicesPath + u'/' + id;
}

QJsonObject bodyOf(const FakeService::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// A model over fake ports with the application delegate beside it, made first as in the application,
// and push configured in the resource folder.
class PushRig : public ModelRig
{
public:
    PushRig()
    {
        QFile configuration(QDir(resources.path()).filePath(QStringLiteral("push-messaging.json")));
        configuration.open(QIODevice::WriteOnly);
        platform.application.resources = resources.path();
        environment.insert(QStringLiteral("KORVANE_WEB_URL"), webBase);
        answerRegistration(QStringLiteral("dev-1"));
    }

    void storePushOn() { settings.values.insert(QStringLiteral("push.on"), true); }

    // The delegate's launch hook over the model, as the application's first turn runs it.
    void launch()
    {
        delegate.model = model.get();
        delegate.launched();
    }

    // Signed in with Acme active and polling, then launched.
    StateModel &launchLive()
    {
        StateModel &started = startLive();
        launch();
        return started;
    }

    // What follows a registration for remote notifications: the device token goes to the messaging
    // client, which reports its registration token.
    void deliverToken()
    {
        platform.remoteNotifications.deliverDeviceToken(deviceToken);
        platform.pushMessaging.deliverRegistrationToken(registrationToken);
    }

    void answerRegistration(const QString &id)
    {
        service.answer("POST", devicesPath, {200, QStringLiteral(R"({"id":"%1"})").arg(id).toUtf8()});
    }

    QList<FakeService::Request> registrations() const { return service.requestsTo(devicesPath); }
    std::optional<QString> storedDeviceId() const { return settings.text(QStringLiteral("push.deviceId")); }
    std::optional<bool> storedPushOn() const { return settings.boolean(QStringLiteral("push.on")); }

    [[nodiscard]] bool registeredAs(const QString &id) const
    {
        return waitUntil([&] { return storedDeviceId() == id; });
    }

    QTemporaryDir resources;
    bar::AppDelegate delegate{platform.ports()};
};

// Captures every log line of a test and fails it when one of them holds a token.
class StateModelPushTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        const QStringList secrets{registrationToken, QString::fromLatin1(deviceToken.toHex()),
                                  QString::fromLatin1(deviceToken.toBase64())};
        for (const LogCapture::Line &line : std::as_const(LogCapture::lines())) {
            for (const QString &secret : secrets)
                EXPECT_FALSE(line.message.contains(secret, Qt::CaseInsensitive))
                    << line.message.toStdString();
        }
    }

    const LogCapture log;
    PushRig rig;
};

TEST_F(StateModelPushTest, switchedOnBeforeAnyTokenItRegistersWithTheFirstTokenAndSignOutRemovesIt)
{
    StateModel &model = rig.launchLive();
    QSignalSpy switched(&model, &StateModel::pushOnChanged);

    model.setPush(true);

    ASSERT_TRUE(waitUntil([&] { return model.pushOn(); }));
    EXPECT_EQ(switched.size(), 1);
    EXPECT_EQ(rig.storedPushOn(), true);
    EXPECT_EQ(rig.platform.notifications.authorizationRequests, 1);
    EXPECT_EQ(rig.platform.remoteNotifications.registrations, 1);
    EXPECT_EQ(rig.storedDeviceId(), std::nullopt);

    rig.deliverToken();

    ASSERT_TRUE(rig.registeredAs(QStringLiteral("dev-1")));
    // One registration: nothing was sent while no token was known.
    const QList<FakeService::Request> registrations = rig.registrations();
    ASSERT_EQ(registrations.size(), 1);
    EXPECT_EQ(registrations.constFirst().method, "POST");
    const QJsonObject expected{{QStringLiteral("platform"), QStringLiteral("macos")},
                               {QStringLiteral("pushToken"), registrationToken},
                               {QStringLiteral("name"), QStringLiteral("Test Machine")},
                               {QStringLiteral("appVersion"), QStringLiteral("1.2.3")},
                               {QStringLiteral("locale"), QStringLiteral("en-US")}};
    EXPECT_EQ(bodyOf(registrations.constFirst()), expected);
    EXPECT_EQ(model.pushProblem(), std::nullopt);
    EXPECT_EQ(LogCapture::messages(pushCategory),
              (QStringList{QStringLiteral("APNs token received"), QStringLiteral("FCM token received"),
                           QStringLiteral("device registered")}));

    rig.service.answer("DELETE", devicePath(QStringLiteral("dev-1")), {204, ""});
    model.signOut();

    ASSERT_TRUE(rig.reached(Phase::signedOut(StateModel::SignedOutReason::none)));
    EXPECT_EQ(rig.service.requestsTo(devicePath(QStringLiteral("dev-1"))).size(), 1);
    EXPECT_EQ(rig.storedDeviceId(), std::nullopt);
    EXPECT_TRUE(model.pushOn());
}

TEST_F(StateModelPushTest, aTokenThatArrivesWhileOffIsKeptAndRegisteredAtOnceWhenSwitchedOn)
{
    StateModel &model = rig.launchLive();
    rig.deliverToken();

    model.setPush(true);

    ASSERT_TRUE(rig.registeredAs(QStringLiteral("dev-1")));
    ASSERT_EQ(rig.registrations().size(), 1);
    EXPECT_EQ(bodyOf(rig.registrations().constFirst()).value(QStringLiteral("pushToken")), registrationToken);
}

TEST_F(StateModelPushTest, theSameTokenTwiceRegistersTwiceAndTheSecondIdWins)
{
    rig.storePushOn();
    StateModel &model = rig.launchLive();

    rig.deliverToken();
    ASSERT_TRUE(rig.registeredAs(QStringLiteral("dev-1")));
    rig.answerRegistration(QStringLiteral("dev-2"));
    rig.deliverToken();
    ASSERT_TRUE(rig.registeredAs(QStringLiteral("dev-2")));

    const QList<FakeService::Request> registrations = rig.registrations();
    ASSERT_EQ(registrations.size(), 2);
    EXPECT_EQ(bodyOf(registrations.at(0)), bodyOf(registrations.at(1)));
    // The first registration stays at the service: only switching off and signing out remove one.
    EXPECT_TRUE(rig.service.requestsTo(devicePath(QStringLiteral("dev-1"))).isEmpty());
    EXPECT_EQ(model.pushProblem(), std::nullopt);
}

TEST_F(StateModelPushTest, switchingOnIsDeniedWithoutADelegateOrWithoutPermission)
{
    for (const bool attached : {false, true}) {
        SCOPED_TRACE(attached ? "permission refused" : "no delegate");
        PushRig each;
        each.platform.notifications.granted = false;
        StateModel &model = each.startLive();
        if (attached)
            each.launch();

        model.setPush(true);

        ASSERT_TRUE(waitUntil([&] { return model.pushProblem() == Problem::denied; }));
        EXPECT_FALSE(model.pushOn());
        EXPECT_EQ(each.storedPushOn(), false);
        EXPECT_EQ(each.platform.notifications.authorizationRequests, attached ? 1 : 0);
        EXPECT_EQ(each.platform.remoteNotifications.registrations, 0);
    }
}

TEST_F(StateModelPushTest, aFailedRegistrationKeepsTheOldIdUntilASuccessfulOneClearsTheProblem)
{
    rig.storePushOn();
    rig.settings.values.insert(QStringLiteral("push.deviceId"), QStringLiteral("dev-old"));
    StateModel &model = rig.launchLive();
    rig.service.answer("POST", devicesPath, {500, "{}"});

    rig.deliverToken();

    ASSERT_TRUE(waitUntil([&] { return model.pushProblem() == Problem::failed; }));
    EXPECT_EQ(rig.storedDeviceId(), QStringLiteral("dev-old"));
    EXPECT_TRUE(model.pushOn());

    rig.answerRegistration(QStringLiteral("dev-2"));
    rig.deliverToken();

    ASSERT_TRUE(rig.registeredAs(QStringLiteral("dev-2")));
    EXPECT_EQ(model.pushProblem(), std::nullopt);
    QList<std::pair<QtMsgType, QString>> outcomes;
    for (const LogCapture::Line &line : std::as_const(LogCapture::lines())) {
        if (line.category == pushCategory && line.message.startsWith(u"device"))
            outcomes.append({line.type, line.message});
    }
    EXPECT_EQ(outcomes, (QList<std::pair<QtMsgType, QString>>{
                            {QtCriticalMsg, QStringLiteral("device registration failed")},
                            {QtInfoMsg, QStringLiteral("device registered")}}));
}

TEST_F(StateModelPushTest, switchingOffRemovesTheRegistrationHeldAndSendsNothingWhenNoneIsHeld)
{
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "none held");
        PushRig each;
        each.storePushOn();
        if (held)
            each.settings.values.insert(QStringLiteral("push.deviceId"), QStringLiteral("dev-1"));
        each.service.answer("DELETE", devicePath(QStringLiteral("dev-1")), {204, ""});
        StateModel &model = each.launchLive();

        model.setPush(false);

        EXPECT_FALSE(model.pushOn());
        EXPECT_EQ(each.storedPushOn(), false);
        if (held) {
            ASSERT_TRUE(
                waitUntil([&] { return each.settings.touched.contains(QStringLiteral("push.deviceId")); }));
            EXPECT_EQ(each.service.requestsTo(devicePath(QStringLiteral("dev-1"))).size(), 1);
        } else {
            EXPECT_FALSE(each.settings.touched.contains(QStringLiteral("push.deviceId")));
            EXPECT_TRUE(each.service.requestsTo(devicePath(QStringLiteral("dev-1"))).isEmpty());
        }
        EXPECT_EQ(each.storedDeviceId(), std::nullopt);
    }
}

TEST_F(StateModelPushTest, registersUnderTheHostNameVersionAndLocaleOrTheirStandIns)
{
    struct Case
    {
        std::optional<QString> host;
        std::optional<QString> version;
        QString name;
        QString appVersion;
    };
    const Case cases[] = {
        {QStringLiteral("Ada's Laptop"), QStringLiteral("2.0.1"), QStringLiteral("Ada's Laptop"),
         QStringLiteral("2.0.1")},
        {std::nullopt, std::nullopt, QStringLiteral("Mac"), QStringLiteral("0.0.0")},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name.toStdString());
        PushRig other;
        other.platform.application.host = each.host;
        other.platform.application.applicationVersion = each.version;
        other.platform.application.locale = QStringLiteral("de-AT");
        other.storePushOn();
        other.launchLive();

        other.deliverToken();

        ASSERT_TRUE(other.registeredAs(QStringLiteral("dev-1")));
        const QJsonObject body = bodyOf(other.registrations().constFirst());
        EXPECT_EQ(body.value(QStringLiteral("name")), each.name);
        EXPECT_EQ(body.value(QStringLiteral("appVersion")), each.appVersion);
        EXPECT_EQ(body.value(QStringLiteral("locale")), QStringLiteral("de-AT"));
    }
}

TEST_F(StateModelPushTest, aSignedOutUserRegistersNothing)
{
    rig.storePushOn();
    StateModel &model = rig.start();
    ASSERT_TRUE(rig.reached(Phase::signedOut(StateModel::SignedOutReason::none)));
    rig.launch();

    rig.deliverToken();
    model.setPush(true);

    ASSERT_TRUE(waitUntil([&] { return rig.platform.notifications.authorizationRequests == 1; }));
    EXPECT_TRUE(model.pushOn());
    EXPECT_EQ(model.pushProblem(), std::nullopt);
    EXPECT_TRUE(rig.registrations().isEmpty());
}

TEST_F(StateModelPushTest, attachActsOnlyOnce)
{
    rig.storePushOn();
    // Signed in without an organization, so session resolution asks nothing itself.
    rig.identity.signInAs(QStringLiteral("sess_1"));
    StateModel &model = rig.start();
    ASSERT_TRUE(rig.reached(Phase::noOrganization()));
    QSignalSpy attached(&model, &StateModel::delegateAttachedChanged);
    bar::AppDelegate other(rig.platform.ports());

    model.attach(rig.delegate);
    model.attach(other);
    model.attach(rig.delegate);

    EXPECT_EQ(attached.size(), 1);
    EXPECT_TRUE(model.delegateAttached());
    EXPECT_TRUE(rig.delegate.onPushToken && rig.delegate.onPushFailure && rig.delegate.onPushTap);
    EXPECT_FALSE(other.onPushToken || other.onPushFailure || other.onPushTap);
    ASSERT_TRUE(waitUntil([&] { return rig.platform.remoteNotifications.registrations == 1; }));
    EXPECT_EQ(rig.platform.notifications.authorizationRequests, 1);
}

TEST_F(StateModelPushTest, attachAsksForPermissionOnlyWithPushOnAndASignedInUser)
{
    struct Case
    {
        const char *name;
        bool pushOn;
        bool signedIn;
        bool granted;
        int requests;
        int registrations;
    };
    const Case cases[] = {
        {"push on, signed in", true, true, true, 1, 1},
        {"push on, signed in, refused", true, true, false, 1, 0},
        {"push on, signed out", true, false, true, 0, 0},
        {"push off, signed in", false, true, true, 0, 0},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        PushRig other;
        if (each.pushOn)
            other.storePushOn();
        if (each.signedIn)
            other.identity.signInAs(QStringLiteral("sess_1"));
        other.platform.notifications.granted = each.granted;
        StateModel &model = other.start();
        ASSERT_TRUE(waitUntil([&] { return model.phase() != Phase::starting(); }));

        other.launch();

        ASSERT_TRUE(waitUntil([&] {
            return other.platform.notifications.authorizationRequests == each.requests &&
                   other.platform.remoteNotifications.registrations == each.registrations;
        }));
        EXPECT_TRUE(model.delegateAttached());
        EXPECT_TRUE(other.delegate.onPushToken && other.delegate.onPushFailure && other.delegate.onPushTap);
        // A refusal at launch records nothing and leaves the switch as it was.
        EXPECT_EQ(model.pushProblem(), std::nullopt);
        EXPECT_EQ(model.pushOn(), each.pushOn);
        EXPECT_FALSE(other.settings.touched.contains(QStringLiteral("push.on")));
    }
}

TEST_F(StateModelPushTest, sessionResolutionAsksAgainAndStartsPollingAfterTheAnswer)
{
    for (const bool granted : {true, false}) {
        SCOPED_TRACE(granted ? "granted" : "refused");
        PushRig each;
        each.storePushOn();
        each.identity.signInAs(QStringLiteral("sess_1"), acmeOrganization);
        each.identity.memberships = {acmeOrganization};
        each.platform.notifications.held = true;
        StateModel &model = each.start();
        // Attached before the launch task runs: both the launch hook and session resolution ask.
        each.launch();

        ASSERT_TRUE(waitUntil([&] { return each.platform.notifications.authorizationRequests == 2; }));
        EXPECT_EQ(each.refreshes(), 0);
        each.platform.notifications.answer(granted);

        ASSERT_TRUE(each.reached(Phase::live()));
        EXPECT_EQ(each.platform.remoteNotifications.registrations, granted ? 2 : 0);
        EXPECT_EQ(model.pushProblem(), std::nullopt);
        EXPECT_TRUE(model.pushOn());
    }
}

TEST_F(StateModelPushTest, aFailedRemoteRegistrationRecordsFailedAndTheSwitchClearsItAtOnce)
{
    rig.storePushOn();
    StateModel &model = rig.launchLive();

    rig.platform.remoteNotifications.fail(QStringLiteral("No network connection."));

    EXPECT_EQ(model.pushProblem(), Problem::failed);
    EXPECT_TRUE(model.pushOn());
    EXPECT_EQ(rig.storedPushOn(), true);

    rig.platform.notifications.held = true;
    model.setPush(true);
    EXPECT_EQ(model.pushProblem(), std::nullopt);

    rig.platform.notifications.answer(false);
    ASSERT_TRUE(waitUntil([&] { return model.pushProblem() == Problem::denied; }));
    EXPECT_FALSE(model.pushOn());
}

TEST_F(StateModelPushTest, messagesArePresentedQuietlyOrWithABannerAndOpenTheirOrganizationsPage)
{
    struct Case
    {
        const char *name;
        QVariantMap userInfo;
        bool quiet;
        QList<QUrl> opened;
    };
    const Case cases[] = {
        {"an outage of another organization",
         {{QStringLiteral("event"), QStringLiteral("down")},
          {QStringLiteral("org_id"), betaOrganization.id},
          {QStringLiteral("outage_id"), QStringLiteral("out_9")}},
         false,
         {QUrl(webBase + QStringLiteral("app/o/org_beta/outages/out_9"))}},
        {"a recovery of the active organization",
         {{QStringLiteral("event"), QStringLiteral("recovered")},
          {QStringLiteral("org_id"), acmeOrganization.id}},
         true,
         {QUrl(webBase + QStringLiteral("app/o/org_acme/monitors"))}},
        {"an organization given as a number",
         {{QStringLiteral("event"), QStringLiteral("acknowledged")}, {QStringLiteral("org_id"), 42}},
         true,
         {}},
        {"no organization and no event", {{QStringLiteral("title"), QStringLiteral("Hello")}}, false, {}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        PushRig other;
        other.launchLive();

        other.platform.pushMessaging.deliverMessage(QStringLiteral("Checkout"), QString(), each.userInfo);
        ASSERT_EQ(other.platform.notifications.shown.size(), 1);
        EXPECT_EQ(other.platform.notifications.shown.constFirst().quiet, each.quiet);
        other.platform.notifications.open(other.platform.notifications.shown.constFirst().payload);

        EXPECT_EQ(other.platform.urls.opened, each.opened);
    }
}

} // namespace
