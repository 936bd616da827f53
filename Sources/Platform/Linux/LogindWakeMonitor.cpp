#include "Platform/Linux/LogindWakeMonitor.h"

#include "Platform/Linux/DBusNameOwner.h"

#include <QDBusMessage>

namespace korvane::platform {

LogindWakeMonitor::LogindWakeMonitor(QDBusConnection bus, QObject *parent)
    : WakeMonitor(parent)
{
    if (!bus.isConnected())
        return;
    m_logind = new DBusNameOwner(QStringLiteral("org.freedesktop.login1"), bus, this);
    // Matched from any sender; prepareForSleep() keeps only logind's own.
    bus.connect(QString(), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                SLOT(prepareForSleep(bool, QDBusMessage)));
}

void LogindWakeMonitor::prepareForSleep(bool sleeping, const QDBusMessage &message)
{
    if (!sleeping && m_logind->sent(message))
        Q_EMIT woke();
}

} // namespace korvane::platform
