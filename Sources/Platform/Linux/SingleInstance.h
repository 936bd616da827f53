#pragma once

#include "Platform/Linux/InstanceLock.h"

#include <QString>

#include <optional>

class QDBusConnection;

namespace korvane::platform {

// Whether this process is the user's one instance. The lock in the hand-over socket's folder decides;
// where no folder can hold it, owning the bundle id's name on the session bus does. With neither
// the process runs alone. Every such shortfall is told on standard error.
class SingleInstance
{
public:
    static SingleInstance claim(const QString &bundleId, const QDBusConnection &bus);

    bool isFirst() const { return m_first; }
    // Where the instance takes hand-overs; empty when there is no such place.
    QString socketPath() const { return m_socketPath; }

private:
    SingleInstance(bool first, QString socketPath, std::optional<InstanceLock> lock);

    bool m_first;
    QString m_socketPath;
    // Held for the life of the process.
    std::optional<InstanceLock> m_lock;
};

} // namespace korvane::platform
