#pragma once

#include <QObject>

namespace korvane::platform {

// Tells when the computer has woken from sleep. Without a way to know, it simply never says so.
class WakeMonitor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void woke();
};

} // namespace korvane::platform
