#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace korvane::testing {

// A dbus-daemon of the test's own, so tests need no session or system bus. Its configuration,
// private-bus.conf beside this file and shared with the scripts' buses, is minimal: nothing is
// activated on demand and anybody may own any name. The daemon and every connection made to it end
// with this object.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    QString address() const { return m_address; }

    // A new connection of its own, as a second program on the bus would have.
    QDBusConnection connect();

    // Returns once every message that `from` sent before the call has reached `to` and been handed to
    // its receivers on this thread, so a test can tell that nothing happened. False after the bound.
    bool flush(const QDBusConnection &from, const QDBusConnection &to);
    // The same for the answers and signals the daemon itself has for `to`.
    bool flush(const QDBusConnection &to);

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connectionNames;
};

// A connection to a bus that is not there, as on a machine without one; dropped with this object.
class UnreachableBus
{
public:
    explicit UnreachableBus(const QString &name);
    ~UnreachableBus();
    UnreachableBus(const UnreachableBus &) = delete;
    UnreachableBus &operator=(const UnreachableBus &) = delete;

    const QDBusConnection &connection() const { return m_connection; }

private:
    QDBusConnection m_connection;
};

} // namespace korvane::testing
