#pragma once

#include "KorvaneCore/Links.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace korvane::platform {
class PushMessaging;
class RemoteNotifications;
class UserNotifications;
} // namespace korvane::platform

namespace korvane::bar {

// Relays what the push services report: the device token to the push-messaging client, and the
// registration token, a failed registration and an opened notification to its signals. A message
// that arrives while the application runs it presents itself. Tokens are never logged.
class PushRelay : public QObject
{
    Q_OBJECT

public:
    PushRelay(platform::RemoteNotifications &remoteNotifications, platform::PushMessaging &messaging,
              platform::UserNotifications &notifications, QObject *parent = nullptr);

    // From now on relays the push-messaging client and the notification centre too; meant for when
    // the client is configured. The registration's outcome is relayed from the start.
    void install();

Q_SIGNALS:
    void tokenReceived(QString token);
    void registrationFailed();
    void opened(korvane::PushData data);

private:
    void registered(const QByteArray &deviceToken);
    void failedToRegister(const QString &localizedDescription);
    void received(const std::optional<QString> &token);
    void present(const QString &title, const QString &body, const QVariantMap &userInfo);

    platform::PushMessaging &m_messaging;
    platform::UserNotifications &m_notifications;
};

} // namespace korvane::bar
