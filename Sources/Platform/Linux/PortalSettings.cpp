#include "Platform/Linux/PortalSettings.h"

#include "Platform/Linux/DBusNameOwner.h"

#include <QDBusPendingCallWatcher>
#include <QVariant>

namespace korvane::platform {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// Read answers the setting inside a second variant; SettingChanged sends it in one.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

PortalSettings::PortalSettings(QDBusConnection bus, QList<Key> keys, QObject *parent)
    : QObject(parent)
    , m_keys(std::move(keys))
{
    if (!bus.isConnected())
        return;
    m_portal = new DBusNameOwner(portalService, bus, this);
    // QtDBus finds the slot's parameter types by name: until something registers QDBusVariant, the
    // slot would silently never be called.
    qRegisterMetaType<QDBusVariant>();
    // Matched from any sender; settingChanged() keeps only the portal's own.
    bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant, QDBusMessage)));

    for (qsizetype index = 0; index < m_keys.size(); ++index) {
        QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                           QStringLiteral("Read"));
        read << m_keys[index].group << m_keys[index].key;
        auto *answer = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this,
                [this, index](QDBusPendingCallWatcher *call) {
                    // An error is a setting this portal does not know, or no portal at all.
                    const QDBusMessage reply = call->reply();
                    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                        Q_EMIT told(index, unwrapped(reply.arguments().constFirst()));
                    call->deleteLater();
                });
    }
}

void PortalSettings::settingChanged(const QString &group, const QString &key, const QDBusVariant &value,
                                    const QDBusMessage &message)
{
    if (!m_portal->sent(message))
        return;
    for (qsizetype index = 0; index < m_keys.size(); ++index) {
        if (m_keys[index].group == group && m_keys[index].key == key)
            Q_EMIT told(index, unwrapped(value.variant()));
    }
}

} // namespace korvane::platform
