#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace korvane::platform {

// The push-messaging client: turns the push service's device token into the registration token
// that the monitoring service sends its notifications to.
class PushMessaging : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Reads the client's configuration file; false when the client cannot work with it.
    virtual bool configure(const QString &configurationFile) = 0;
    virtual bool isConfigured() const = 0;
    virtual void setDeviceToken(const QByteArray &deviceToken) = 0;

Q_SIGNALS:
    void registrationToken(std::optional<QString> token);
    // A message delivered while the application runs; the user information holds its payload.
    void messageReceived(QString title, QString body, QVariantMap userInfo);
};

} // namespace korvane::platform
