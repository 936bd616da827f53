#pragma once

#include "Platform/Linux/StatusNotifierTypes.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

namespace korvane::testing {

// What a desktop's panel offers StatusNotifierItems on a bus: the `org.kde.StatusNotifierWatcher`
// (with or without a registered host), and a host that reads the items' icons and clicks them.
class StandInStatusNotifierHost : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    struct Registration
    {
        QString service; // as the item gave it
        QString sender;  // the unique name of the connection that registered it
    };

    explicit StandInStatusNotifierHost(QDBusConnection bus, bool hostRegistered = true);
    ~StandInStatusNotifierHost() override;

    // Takes the watcher's name on the bus; false when that failed.
    bool start();
    // Gives the name up, as a panel that quits.
    void stop();
    // A host registers now, and the watcher says so.
    void registerHost();

    bool isHostRegistered() const { return m_hostRegistered; }
    QStringList registeredItems() const;
    int protocolVersion() const { return 0; }
    const QList<Registration> &registrations() const { return m_registrations; }
    QDBusConnection bus() const { return m_bus; }

    // The host's side, from the watcher's connection: a method of the item, and its icon's images.
    QCoro::Task<QDBusMessage> callItem(const QString &service, const QString &method,
                                       const QVariantList &arguments);
    QCoro::Task<platform::StatusNotifierImages> readIcon(const QString &service);

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service);
    void RegisterStatusNotifierHost(const QString &service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    QDBusConnection m_bus;
    bool m_hostRegistered;
    QList<Registration> m_registrations;
};

} // namespace korvane::testing
