#include "KorvaneBar/AppDelegate.h"

#include "KorvaneBar/StateModel.h"
#include "Platform/ApplicationInfo.h"
#include "Platform/Ports.h"
#include "KorvaneBar/PushLog.h"
#include "Platform/PushMessaging.h"
#include "Platform/RemoteNotifications.h"
#include "Platform/UserNotifications.h"

#include <QDir>
#include <QFileInfo>

namespace korvane::bar {

using platform::pushLog;

std::optional<QString> pushConfigurationFile(const QString &resourceFolder)
{
    const QString file = QDir(resourceFolder).filePath(QStringLiteral("push-messaging.json"));
    if (!QFileInfo(file).isFile())
        return std::nullopt;
    return file;
}

PushData pushData(const QVariantMap &userInfo)
{
    PushData data;
    for (auto entry = userInfo.cbegin(); entry != userInfo.cend(); ++entry) {
        if (entry.value().typeId() == QMetaType::QString)
            data.insert(entry.key(), entry.value().toString());
    }
    return data;
}

Presentation presentation(const PushData &data)
{
    return isQuietPush(data) ? Presentation::listOnly : Presentation::bannerListAndSound;
}

PushRelay::PushRelay(platform::RemoteNotifications &remoteNotifications, platform::PushMessaging &messaging,
                     platform::UserNotifications &notifications, QObject *parent)
    : QObject(parent)
    , m_messaging(messaging)
    , m_notifications(notifications)
{
    connect(&remoteNotifications, &platform::RemoteNotifications::registered, this, &PushRelay::registered);
    connect(&remoteNotifications, &platform::RemoteNotifications::failedToRegister, this,
            &PushRelay::failedToRegister);
}

void PushRelay::install()
{
    connect(&m_messaging, &platform::PushMessaging::registrationToken, this, &PushRelay::received,
            Qt::UniqueConnection);
    connect(&m_messaging, &platform::PushMessaging::messageReceived, this, &PushRelay::present,
            Qt::UniqueConnection);
    connect(&m_notifications, &platform::UserNotifications::opened, this, &PushRelay::opened,
            Qt::UniqueConnection);
}

void PushRelay::registered(const QByteArray &deviceToken)
{
    qCInfo(pushLog) << "APNs token received";
    m_messaging.setDeviceToken(deviceToken);
}

void PushRelay::failedToRegister(const QString &localizedDescription)
{
    qCCritical(pushLog).noquote() << QStringLiteral("APNs registration failed: %1").arg(localizedDescription);
    Q_EMIT registrationFailed();
}

void PushRelay::received(const std::optional<QString> &token)
{
    if (!token)
        return;
    qCInfo(pushLog) << "FCM token received";
    Q_EMIT tokenReceived(*token);
}

void PushRelay::present(const QString &title, const QString &body, const QVariantMap &userInfo)
{
    const PushData data = pushData(userInfo);
    m_notifications.show(title, body, data, presentation(data) == Presentation::listOnly);
}

AppDelegate::AppDelegate(const platform::Ports &ports, QObject *parent)
    : QObject(parent)
    , m_application(*ports.application)
    , m_messaging(*ports.pushMessaging)
    , m_relay(*ports.remoteNotifications, *ports.pushMessaging, *ports.notifications)
{
    connect(&m_relay, &PushRelay::tokenReceived, this, [this](const QString &token) {
        if (onPushToken)
            onPushToken(token);
    });
    connect(&m_relay, &PushRelay::registrationFailed, this, [this] {
        if (onPushFailure)
            onPushFailure();
    });
    connect(&m_relay, &PushRelay::opened, this, [this](const PushData &data) {
        if (onPushTap)
            onPushTap(data);
    });
}

void AppDelegate::applicationDidFinishLaunching()
{
    const std::optional<QString> configuration = pushConfigurationFile(m_application.resourceFolder());
    if (configuration && m_messaging.configure(*configuration))
        m_relay.install();
    if (model)
        model->attach(*this);
}

bool AppDelegate::pushConfigured() const
{
    return m_messaging.isConfigured();
}

} // namespace korvane::bar
