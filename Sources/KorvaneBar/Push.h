#pragma once

#include "Links.h"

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

// The push-messaging client's configuration file in the resource folder; none while it is absent,
// and then push stays off.
std::optional<QString> pushConfigurationFile(const QString &resourceFolder);

// The payload's entries whose values are texts; numbers, Booleans, nested maps and lists are left out.
PushData pushData(const QVariantMap &userInfo);

enum class Presentation {
    listOnly, // no banner, no sound
    bannerListAndSound,
};

Presentation presentation(const PushData &data);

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

// The application's delegate, told once that launching has finished. The binding to the model and
// the push client's configuration join it with the push switch.
class AppDelegate final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Called once, from the event loop's first turn.
    void applicationDidFinishLaunching() {}

    // Whether the push-messaging client was configured at launch.
    bool pushConfigured() const { return false; }
};

} // namespace korvane::bar
