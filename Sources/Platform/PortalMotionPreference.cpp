#include "PortalMotionPreference.h"

#include "Platform/DBusNameOwner.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

#include <algorithm>

namespace korvane::platform {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// 1 asks for less motion, 0 states no preference.
std::optional<bool> fromReducedMotion(const QVariant &value)
{
    if (value.typeId() != QMetaType::UInt && value.typeId() != QMetaType::Int)
        return std::nullopt;
    return value.toInt() == 1;
}

std::optional<bool> fromEnableAnimations(const QVariant &value)
{
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return !value.toBool();
}

// KDE's portal passes its configuration's text, "0"; a number 0 means the same.
std::optional<bool> fromAnimationDurationFactor(const QVariant &value)
{
    bool isNumber = false;
    const double factor = value.toDouble(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return factor == 0;
}

struct Source
{
    QStringView group;
    QStringView key;
    std::optional<bool> (*reduce)(const QVariant &value);
};

// In order of precedence.
constexpr std::array<Source, 3> sources{{
    {u"org.freedesktop.appearance", u"reduced-motion", fromReducedMotion},
    {u"org.gnome.desktop.interface", u"enable-animations", fromEnableAnimations},
    {u"org.kde.kdeglobals.KDE", u"AnimationDurationFactor", fromAnimationDurationFactor},
}};

// Read answers the setting inside a second variant; SettingChanged sends it in one.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

PortalMotionPreference::PortalMotionPreference(QDBusConnection bus, QObject *parent)
    : QObject(parent)
{
    static_assert(std::tuple_size_v<decltype(m_reduce)> == sources.size());
    if (!bus.isConnected())
        return;
    m_portal = new DBusNameOwner(portalService, bus, this);
    // QtDBus finds the slot's parameter types by name: until something registers QDBusVariant, the
    // slot would silently never be called.
    qRegisterMetaType<QDBusVariant>();
    // Matched from any sender; settingChanged() keeps only the portal's own.
    bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant, QDBusMessage)));

    for (std::size_t source = 0; source < sources.size(); ++source) {
        QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                           QStringLiteral("Read"));
        read << sources[source].group.toString() << sources[source].key.toString();
        auto *answer = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this,
                [this, source](QDBusPendingCallWatcher *call) {
                    // An error is a setting this portal does not know, or no portal at all.
                    const QDBusMessage reply = call->reply();
                    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                        take(source, reply.arguments().constFirst());
                    call->deleteLater();
                });
    }
}

bool PortalMotionPreference::reduceMotion() const
{
    const auto known =
        std::find_if(m_reduce.begin(), m_reduce.end(), [](auto verdict) { return verdict.has_value(); });
    return known != m_reduce.end() && **known;
}

void PortalMotionPreference::settingChanged(const QString &group, const QString &key,
                                            const QDBusVariant &value, const QDBusMessage &message)
{
    if (!m_portal->sent(message))
        return;
    for (std::size_t source = 0; source < sources.size(); ++source) {
        if (sources[source].group == group && sources[source].key == key)
            take(source, value.variant());
    }
}

void PortalMotionPreference::take(std::size_t source, const QVariant &value)
{
    m_reduce[source] = sources[source].reduce(unwrapped(value));
}

} // namespace korvane::platform
