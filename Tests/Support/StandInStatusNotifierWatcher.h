#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

namespace korvane::testing {

// Where a registered StatusNotifierItem can be reached.
struct NotifierItemAddress
{
    QString service;
    QString path;
};

// A StatusNotifierWatcher with a host registered, as a desktop's tray offers it, that records the
// items which register with it. It answers from a thread of its own, since a tray icon may ask it
// with blocking calls from the main thread.
class StandInStatusNotifierWatcher : public QObject
{
    Q_OBJECT

public:
    // Owns org.kde.StatusNotifierWatcher on the connection until it is gone.
    explicit StandInStatusNotifierWatcher(QDBusConnection connection);
    ~StandInStatusNotifierWatcher() override;

    bool isServing() const { return m_serving; }
    const QList<NotifierItemAddress> &items() const { return m_items; }

private:
    QDBusConnection m_connection;
    QThread m_thread;
    QObject *m_watcher; // lives in m_thread, which deletes it as it ends
    bool m_serving = false;
    QList<NotifierItemAddress> m_items;
};

} // namespace korvane::testing
