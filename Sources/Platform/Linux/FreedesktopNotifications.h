#pragma once

#include "Platform/UserNotifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QVariantMap>

class QDBusMessage;

namespace korvane::platform {

// Notifications through org.freedesktop.Notifications. Permission is granted while a notification
// server answers; the "default" action of a notification we showed counts as opening it. The desktop
// entry (the bundle id) lets the server show the application's name and icon.
class FreedesktopNotifications final : public UserNotifications
{
    Q_OBJECT

public:
    FreedesktopNotifications(QDBusConnection bus, QString desktopEntry, QObject *parent = nullptr);

    QCoro::Task<bool> requestAuthorization() override;
    void show(const QString &title, const QString &body, const NotificationPayload &payload,
              bool quiet) override;

private Q_SLOTS:
    void actionInvoked(uint id, const QString &action, const QDBusMessage &signal);
    void notificationClosed(uint id, uint reason, const QDBusMessage &signal);

private:
    struct Shown
    {
        QString server; // the unique bus name that answered Notify
        NotificationPayload payload;
    };

    QVariantMap hints(bool quiet) const;
    QCoro::Task<> notify(QDBusMessage call, NotificationPayload payload);
    const Shown *shownBy(uint id, const QDBusMessage &signal) const;

    QDBusConnection m_bus;
    QString m_desktopEntry;
    QHash<uint, Shown> m_shown;
};

} // namespace korvane::platform
