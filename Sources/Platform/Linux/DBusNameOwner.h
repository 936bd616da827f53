#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusMessage;

namespace korvane::platform {

// Who owns a well-known D-Bus name right now, learnt without blocking, so that an adapter can take a
// service's signals from that service alone. QDBusConnection::connect() with a service name would do
// the same, but asks the bus for the owner with a blocking call.
class DBusNameOwner : public QObject
{
    Q_OBJECT

public:
    DBusNameOwner(const QString &name, const QDBusConnection &bus, QObject *parent = nullptr);

    // False while the owner is not known yet, and while nobody owns the name.
    bool sent(const QDBusMessage &message) const;

private:
    QString m_owner; // a unique connection name such as ":1.42"
};

} // namespace korvane::platform
