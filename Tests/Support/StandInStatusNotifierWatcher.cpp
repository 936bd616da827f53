#include "StandInStatusNotifierWatcher.h"

#include <QDBusMessage>
#include <QStringList>

namespace korvane::testing {
namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemPath = QStringLiteral("/StatusNotifierItem");

// The watcher's side on the bus; it lives in the watcher's thread.
class WatcherObject : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

public:
    // Called in the watcher's thread, where QtDBus then relays the object's signals.
    bool serve(QDBusConnection connection)
    {
        return connection.registerObject(watcherPath, this,
                                         QDBusConnection::ExportAllSlots |
                                             QDBusConnection::ExportAllProperties |
                                             QDBusConnection::ExportAllSignals) &&
               connection.registerService(watcherService);
    }
    void stop(QDBusConnection connection)
    {
        connection.unregisterService(watcherService);
        connection.unregisterObject(watcherPath);
    }

    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return m_registered; }

public Q_SLOTS:
    // An item names its service, or only its path, in which case the caller is the service.
    void RegisterStatusNotifierItem(const QString &serviceOrPath, const QDBusMessage &message)
    {
        NotifierItemAddress address{serviceOrPath, itemPath};
        if (serviceOrPath.startsWith(u'/'))
            address = {message.service(), serviceOrPath};
        m_registered.append(address.service + address.path);
        Q_EMIT StatusNotifierItemRegistered(address.service + address.path);
        Q_EMIT registered(address.service, address.path);
    }
    void RegisterStatusNotifierHost(const QString &) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &item);
    void StatusNotifierItemUnregistered(const QString &item);
    void StatusNotifierHostRegistered();
    // For the test's thread only.
    void registered(const QString &service, const QString &path);

private:
    QStringList m_registered;
};

} // namespace

StandInStatusNotifierWatcher::StandInStatusNotifierWatcher(QDBusConnection connection)
    : m_connection(std::move(connection))
{
    m_watcher = new WatcherObject;
    m_watcher->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_watcher, &QObject::deleteLater);
    connect(static_cast<WatcherObject *>(m_watcher), &WatcherObject::registered, this,
            [this](const QString &service, const QString &path) {
                m_items.append({service, path});
            });
    m_thread.start();
    QMetaObject::invokeMethod(
        m_watcher, [this] { m_serving = static_cast<WatcherObject *>(m_watcher)->serve(m_connection); },
        Qt::BlockingQueuedConnection);
}

StandInStatusNotifierWatcher::~StandInStatusNotifierWatcher()
{
    QMetaObject::invokeMethod(
        m_watcher, [this] { static_cast<WatcherObject *>(m_watcher)->stop(m_connection); },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

} // namespace korvane::testing

#include "StandInStatusNotifierWatcher.moc"
