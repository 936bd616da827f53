#include "Support/PrivateBus.h"

#include "Support/Await.h"
#include "Support/SupportFiles.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include <atomic>

namespace korvane::testing {
namespace {

QDBusMessage askDaemonForItsId()
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
}

} // namespace

PrivateBus::PrivateBus()
{
    if (!m_folder.isValid())
        qFatal("PrivateBus: no folder for the bus's socket");
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + QString::fromUtf8(privateBusConfiguration),
                    QStringLiteral("--address=unix:dir=") + m_folder.path(),
                    QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    if (!waitUntil([this] { return m_daemon.canReadLine(); }))
        qFatal("PrivateBus: dbus-daemon did not start: %s", qPrintable(m_daemon.errorString()));
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString &name : std::as_const(m_connectionNames))
        QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(int(defaultBound.count())))
        m_daemon.kill();
}

QDBusConnection PrivateBus::connect()
{
    // Connection names are global to the process, and tests start many buses one after the other.
    static std::atomic<int> made{0};
    const QString name = QStringLiteral("korvane-private-bus-%1").arg(++made);
    m_connectionNames.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

bool PrivateBus::flush(const QDBusConnection &from, const QDBusConnection &to)
{
    // A blocking call leaves `from` after everything queued before it, and the daemon routes in order:
    // once it answers, the daemon has passed on all of `from`'s earlier messages.
    return from.call(askDaemonForItsId()).type() == QDBusMessage::ReplyMessage && flush(to);
}

bool PrivateBus::flush(const QDBusConnection &to)
{
    // Answers and signals reach this thread's receivers in the order `to` got them, so the answer to
    // a question asked now comes after everything the daemon had already sent to `to`.
    QDBusPendingCallWatcher watcher(to.asyncCall(askDaemonForItsId()));
    bool answered = false;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&answered] { answered = true; });
    return waitUntil([&answered] { return answered; });
}

UnreachableBus::UnreachableBus(const QString &name)
    : m_connection(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name))
{}

UnreachableBus::~UnreachableBus()
{
    QDBusConnection::disconnectFromBus(m_connection.name());
}

} // namespace korvane::testing
