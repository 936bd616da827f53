#include "Platform/Linux/PortalMotionPreference.h"

#include "Platform/Linux/PortalSettings.h"

#include <QString>
#include <QVariant>

#include <algorithm>

namespace korvane::platform {
namespace {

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

} // namespace

PortalMotionPreference::PortalMotionPreference(QDBusConnection bus, QObject *parent)
    : QObject(parent)
{
    static_assert(std::tuple_size_v<decltype(m_reduce)> == sources.size());
    QList<PortalSettings::Key> keys;
    for (const Source &source : sources)
        keys.append({source.group.toString(), source.key.toString()});
    auto *portal = new PortalSettings(std::move(bus), keys, this);
    connect(portal, &PortalSettings::told, this, [this](qsizetype source, const QVariant &value) {
        m_reduce[std::size_t(source)] = sources[std::size_t(source)].reduce(value);
    });
}

bool PortalMotionPreference::reduceMotion() const
{
    const auto known =
        std::find_if(m_reduce.begin(), m_reduce.end(), [](auto verdict) { return verdict.has_value(); });
    return known != m_reduce.end() && **known;
}

} // namespace korvane::platform
