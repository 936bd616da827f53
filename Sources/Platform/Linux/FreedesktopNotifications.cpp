#include "Platform/Linux/FreedesktopNotifications.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

namespace korvane::platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage methodCall(const QString &method)
{
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

} // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QString desktopEntry, QObject *parent)
    : UserNotifications(parent)
    , m_bus(std::move(bus))
    , m_desktopEntry(std::move(desktopEntry))
{
    // No sender in the match: naming the service would make Qt ask the bus for its owner, blocking.
    // Each signal is checked against the server that answered our Notify instead.
    m_bus.connect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString, QDBusMessage)));
    m_bus.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint, QDBusMessage)));
}

QCoro::Task<bool> FreedesktopNotifications::requestAuthorization()
{
    if (!m_bus.isConnected())
        co_return false;
    const QDBusPendingCall asking = m_bus.asyncCall(methodCall(QStringLiteral("GetCapabilities")));
    const QDBusMessage answer = co_await asking;
    co_return answer.type() == QDBusMessage::ReplyMessage;
}

void FreedesktopNotifications::show(const QString &title, const QString &body,
                                    const NotificationPayload &payload, bool quiet)
{
    QDBusMessage call = methodCall(QStringLiteral("Notify"));
    call << QStringLiteral("Korvane") << uint(0) << QString() << title << body
         << QStringList{QStringLiteral("default"), QString()} << hints(quiet) << int(-1);
    notify(std::move(call), payload);
}

QVariantMap FreedesktopNotifications::hints(bool quiet) const
{
    // Urgency is a byte on the wire: 0 low, 1 normal.
    constexpr uchar low = 0;
    constexpr uchar normal = 1;
    QVariantMap values{
        {QStringLiteral("urgency"), QVariant::fromValue(quiet ? low : normal)},
        {QStringLiteral("desktop-entry"), m_desktopEntry},
    };
    if (quiet)
        values.insert(QStringLiteral("suppress-sound"), true);
    return values;
}

QCoro::Task<> FreedesktopNotifications::notify(QDBusMessage call, NotificationPayload payload)
{
    const QPointer<FreedesktopNotifications> self = this;
    const QDBusPendingCall sending = m_bus.asyncCall(call);
    const QDBusMessage answer = co_await sending;
    if (!self || answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() != 1)
        co_return;
    const uint id = answer.arguments().constFirst().toUInt();
    m_shown.insert(id, Shown{answer.service(), std::move(payload)});
}

const FreedesktopNotifications::Shown *FreedesktopNotifications::shownBy(uint id,
                                                                         const QDBusMessage &signal) const
{
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.cend() || shown->server != signal.service())
        return nullptr;
    return &*shown;
}

void FreedesktopNotifications::actionInvoked(uint id, const QString &action, const QDBusMessage &signal)
{
    if (action != u"default")
        return;
    if (const Shown *shown = shownBy(id, signal))
        Q_EMIT opened(shown->payload);
}

void FreedesktopNotifications::notificationClosed(uint id, uint, const QDBusMessage &signal)
{
    if (shownBy(id, signal))
        m_shown.remove(id);
}

} // namespace korvane::platform
