#include "Support/StandInStatusNotifierHost.h"

#include "Platform/Linux/StatusNotifierItem.h"

#include <QCoroDBus>
#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusVariant>

namespace korvane::testing {
namespace {

using platform::StatusNotifierItem;
const QString watcherName = StatusNotifierItem::watcherService.toString();
const QString watcherPath = StatusNotifierItem::watcherPath.toString();
const QString itemPath = StatusNotifierItem::objectPath.toString();
const QString itemInterface = StatusNotifierItem::interfaceName.toString();

} // namespace

StandInStatusNotifierHost::StandInStatusNotifierHost(QDBusConnection bus, bool hostRegistered)
    : m_bus(std::move(bus))
    , m_hostRegistered(hostRegistered)
{
    platform::registerStatusNotifierTypes();
}

StandInStatusNotifierHost::~StandInStatusNotifierHost()
{
    stop();
}

bool StandInStatusNotifierHost::start()
{
    return m_bus.registerObject(watcherPath, this,
                                QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots |
                                    QDBusConnection::ExportAllSignals) &&
           m_bus.registerService(watcherName);
}

void StandInStatusNotifierHost::stop()
{
    m_bus.unregisterService(watcherName);
    m_bus.unregisterObject(watcherPath);
}

void StandInStatusNotifierHost::registerHost()
{
    m_hostRegistered = true;
    Q_EMIT StatusNotifierHostRegistered();
}

QStringList StandInStatusNotifierHost::registeredItems() const
{
    QStringList items;
    for (const Registration &registration : m_registrations)
        items.append(registration.service);
    return items;
}

void StandInStatusNotifierHost::RegisterStatusNotifierItem(const QString &service)
{
    m_registrations.append({service, message().service()});
    Q_EMIT StatusNotifierItemRegistered(service);
}

void StandInStatusNotifierHost::RegisterStatusNotifierHost(const QString &)
{
    registerHost();
}

QCoro::Task<QDBusMessage> StandInStatusNotifierHost::callItem(const QString &service, const QString &method,
                                                              const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, itemPath, itemInterface, method);
    call.setArguments(arguments);
    QDBusPendingCall calling = m_bus.asyncCall(call);
    const QDBusMessage answer = co_await calling;
    co_return QDBusMessage(answer);
}

QCoro::Task<platform::StatusNotifierImages> StandInStatusNotifierHost::readIcon(const QString &service)
{
    QDBusMessage question = QDBusMessage::createMethodCall(
        service, itemPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << itemInterface << QStringLiteral("IconPixmap");
    QDBusPendingCall asking = m_bus.asyncCall(question);
    const QDBusMessage answer = co_await asking;
    platform::StatusNotifierImages images;
    if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty())
        answer.arguments().constFirst().value<QDBusVariant>().variant().value<QDBusArgument>() >> images;
    co_return platform::StatusNotifierImages(images);
}

} // namespace korvane::testing
