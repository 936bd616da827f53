#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

namespace korvane::platform {

// What a notification carries back when it is opened: text entries only.
using NotificationPayload = QHash<QString, QString>;

// The desktop's notification centre: the user's permission, notifications shown to them, and the
// ones they opened. Used on the main thread only.
class UserNotifications : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Asks to alert, play sounds and badge; false when refused or when nothing can show notifications.
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    // A quiet notification is only listed, without a banner or a sound. The payload comes back with
    // opened().
    virtual void show(const QString &title, const QString &body, const NotificationPayload &payload,
                      bool quiet) = 0;

Q_SIGNALS:
    // The user opened a notification that show() put up.
    void opened(korvane::platform::NotificationPayload payload);
};

} // namespace korvane::platform
