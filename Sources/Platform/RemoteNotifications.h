#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace korvane::platform {

// The registration of this computer for remote notifications with the push service.
class RemoteNotifications : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Answers later, with registered() or failedToRegister().
    virtual void registerForRemoteNotifications() = 0;

Q_SIGNALS:
    void registered(QByteArray deviceToken);
    void failedToRegister(QString localizedDescription);
};

} // namespace korvane::platform
