#pragma once

#include "KorvaneCore/Links.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace korvane::platform {
class ApplicationInfo;
class PushMessaging;
class RemoteNotifications;
class UserNotifications;
struct Ports;
} // namespace korvane::platform

namespace korvane::bar {

class StateModel;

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

// The application's delegate: told once that launching has finished, it configures the
// push-messaging client when its configuration is there and binds itself to the model, which installs
// the three callbacks. Lives on the main thread, as long as the application.
class AppDelegate final : public QObject
{
    Q_OBJECT

public:
    // The ports outlive the delegate.
    explicit AppDelegate(const platform::Ports &ports, QObject *parent = nullptr);

    // Absent until the model installs them; called on the main thread.
    std::function<void(const QString &token)> onPushToken;
    std::function<void()> onPushFailure;
    std::function<void(const PushData &data)> onPushTap;

    // The model to bind at launch; set by whoever makes both before launching has finished.
    QPointer<StateModel> model;

    // Called once, from the event loop's first turn.
    void applicationDidFinishLaunching();

    // Whether the push-messaging client was configured at launch.
    bool pushConfigured() const;

private:
    platform::ApplicationInfo &m_application;
    platform::PushMessaging &m_messaging;
    PushRelay m_relay;
};

} // namespace korvane::bar
