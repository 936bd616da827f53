#include "KorvaneBar/PushRelay.h"

#include "KorvaneBar/PushLog.h"
#include "KorvaneBar/PushPayload.h"
#include "Platform/PushMessaging.h"
#include "Platform/RemoteNotifications.h"
#include "Platform/UserNotifications.h"

namespace korvane::bar {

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

} // namespace korvane::bar
