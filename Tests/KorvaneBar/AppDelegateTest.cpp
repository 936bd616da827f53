#include "KorvaneBar/AppDelegate.h"

#include "KorvaneBar/ModelRig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;

namespace {

const QString token = QStringLiteral("fcm-registration-token");
const QByteArray deviceToken = QByteArray::fromHex("a1b2c3d4");
const PushData payload{{QStringLiteral("org_id"), QStringLiteral("org_1")}};

// The delegate over fake ports, its resource folder empty or holding the push configuration.
class DelegateRig : public ModelRig
{
public:
    explicit DelegateRig(bool configurationPresent)
    {
        platform.application.resources = resources.path();
        if (configurationPresent) {
            QFile file(configurationFile());
            file.open(QIODevice::WriteOnly);
        }
    }

    QString configurationFile() const
    {
        return QDir(resources.path()).filePath(QStringLiteral("push-messaging.json"));
    }

    // Collects what reaches the callbacks, as if a model had installed them.
    void listen()
    {
        delegate.onPushToken = [this](const QString &received) { tokens.append(received); };
        delegate.onPushFailure = [this] { ++failures; };
        delegate.onPushTap = [this](const PushData &data) { taps.append(data); };
    }

    // Everything the push services can report.
    void report()
    {
        platform.remoteNotifications.deliverDeviceToken(deviceToken);
        platform.remoteNotifications.fail(QStringLiteral("No network connection."));
        platform.pushMessaging.deliverRegistrationToken(token);
        platform.notifications.open(payload);
    }

    QTemporaryDir resources;
    AppDelegate delegate{platform.ports()};
    QStringList tokens;
    int failures = 0;
    QList<PushData> taps;
};

} // namespace

TEST(AppDelegate, relaysTokensAndOpenedNotificationsOnlyOnceTheMessagingClientIsConfigured)
{
    struct Case
    {
        const char *name;
        bool configurationPresent;
        bool configurable;
        bool configured;
    };
    const Case cases[] = {
        {"configuration present", true, true, true},
        {"configuration the client cannot use", true, false, false},
        {"no configuration", false, true, false},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        DelegateRig rig(each.configurationPresent);
        rig.platform.pushMessaging.configurable = each.configurable;
        rig.listen();

        rig.delegate.launched();
        rig.report();

        EXPECT_EQ(rig.delegate.pushConfigured(), each.configured);
        EXPECT_EQ(rig.platform.pushMessaging.configurationFiles,
                  each.configurationPresent ? QStringList{rig.configurationFile()} : QStringList{});
        EXPECT_EQ(rig.tokens, each.configured ? QStringList{token} : QStringList{});
        EXPECT_EQ(rig.taps, each.configured ? QList<PushData>{payload} : QList<PushData>{});
        // The registration's outcome is relayed in any case.
        EXPECT_EQ(rig.failures, 1);
        EXPECT_EQ(rig.platform.pushMessaging.deviceTokens, QList<QByteArray>{deviceToken});
    }
}

TEST(AppDelegate, bindsTheModelAtLaunchWhileItExists)
{
    for (const bool modelAlive : {true, false}) {
        SCOPED_TRACE(modelAlive ? "model alive" : "model gone");
        DelegateRig rig(true);
        rig.delegate.model = &rig.start();
        if (!modelAlive)
            rig.model.reset();

        rig.delegate.launched();

        EXPECT_EQ(bool(rig.delegate.onPushToken), modelAlive);
        EXPECT_EQ(bool(rig.delegate.onPushFailure), modelAlive);
        EXPECT_EQ(bool(rig.delegate.onPushTap), modelAlive);
        rig.report();
        if (modelAlive) {
            EXPECT_TRUE(rig.model->delegateAttached());
            EXPECT_EQ(rig.model->pushProblem(), StateModel::PushProblem::failed);
            EXPECT_EQ(rig.platform.urls.opened.size(), 1);
        } else {
            // Without callbacks every report ends at the delegate.
            EXPECT_TRUE(rig.platform.urls.opened.isEmpty());
        }
    }
}
