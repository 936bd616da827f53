#include "Platform/Linux/DBusNameOwner.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace korvane::platform {

DBusNameOwner::DBusNameOwner(const QString &name, const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
{
    // Watch before asking: the bus answers in order, so a change after the answer arrives after it.
    auto *changes = new QDBusServiceWatcher(name, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(changes, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) { m_owner = newOwner; });

    QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    question << name;
    auto *answer = new QDBusPendingCallWatcher(bus.asyncCall(question), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        // An error here means nobody owns the name.
        const QDBusPendingReply<QString> reply = *call;
        m_owner = reply.isValid() ? reply.value() : QString();
        call->deleteLater();
    });
}

bool DBusNameOwner::sent(const QDBusMessage &message) const
{
    return !m_owner.isEmpty() && message.service() == m_owner;
}

} // namespace korvane::platform
