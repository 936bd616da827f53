#pragma once

#include "Platform/WakeMonitor.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace korvane::platform {

class DBusNameOwner;

// Says the computer woke when logind reports that sleep has ended. Without a system bus it never does,
// and says nothing about it.
class LogindWakeMonitor : public WakeMonitor
{
    Q_OBJECT

public:
    // The system bus in the application; tests pass a private one.
    explicit LogindWakeMonitor(QDBusConnection bus, QObject *parent = nullptr);

private Q_SLOTS:
    void prepareForSleep(bool sleeping, const QDBusMessage &message);

private:
    DBusNameOwner *m_logind = nullptr;
};

} // namespace korvane::platform
