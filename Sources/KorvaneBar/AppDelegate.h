#pragma once

#include "KorvaneBar/PushRelay.h"
#include "KorvaneCore/Links.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace korvane::platform {
class ApplicationInfo;
class PushMessaging;
struct Ports;
} // namespace korvane::platform

namespace korvane::bar {

class StateModel;

// The push-messaging client's configuration file in the resource folder; none while it is absent,
// and then push stays off.
std::optional<QString> pushConfigurationFile(const QString &resourceFolder);

// The application's delegate: told once that the application has launched, it configures the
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

    // The model to bind at launch; set by whoever makes both before the application has launched.
    QPointer<StateModel> model;

    // Called once, from the event loop's first turn.
    void launched();

    // Whether the push-messaging client was configured at launch.
    bool pushConfigured() const;

private:
    platform::ApplicationInfo &m_application;
    platform::PushMessaging &m_messaging;
    PushRelay m_relay;
};

} // namespace korvane::bar
