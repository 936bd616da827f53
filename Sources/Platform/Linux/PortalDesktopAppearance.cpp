#include "Platform/Linux/PortalDesktopAppearance.h"

#include "Platform/Linux/PortalSettings.h"

#include <QDBusArgument>
#include <QVariant>

namespace korvane::platform {
namespace {

enum Setting : qsizetype { colorSchemeSetting, accentColorSetting };

// A desktop's own bar, when its tone does not follow the user's preference. GNOME Shell's top bar
// is dark in both styles (its classic and flashback sessions draw their panels from the theme).
std::optional<BarTone> fixedBarTone(const QString &currentDesktop)
{
    const QStringList names = currentDesktop.split(u':', Qt::SkipEmptyParts);
    const bool gnomeShell = names.contains(QStringLiteral("GNOME")) &&
                            !names.contains(QStringLiteral("GNOME-Classic")) &&
                            !names.contains(QStringLiteral("GNOME-Flashback"));
    if (gnomeShell || names.contains(QStringLiteral("Unity")))
        return BarTone::dark;
    return std::nullopt;
}

std::optional<uint> colorSchemeFrom(const QVariant &value)
{
    if (value.typeId() != QMetaType::UInt && value.typeId() != QMetaType::Int)
        return std::nullopt;
    return value.toUInt();
}

// Three components from 0 to 1; any outside that range means no accent is set.
std::optional<QColor> accentFrom(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = qvariant_cast<QDBusArgument>(value);
    if (argument.currentSignature() != QLatin1StringView("(ddd)"))
        return std::nullopt;
    double red = -1;
    double green = -1;
    double blue = -1;
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    for (const double component : {red, green, blue}) {
        if (!(component >= 0 && component <= 1))
            return std::nullopt;
    }
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

} // namespace

BarTone barToneFrom(const std::optional<QColor> &trayIconColour, const QString &currentDesktop,
                    std::optional<uint> colorScheme)
{
    if (trayIconColour)
        return trayIconColour->lightnessF() >= 0.5 ? BarTone::dark : BarTone::light;
    if (const std::optional<BarTone> fixed = fixedBarTone(currentDesktop))
        return *fixed;
    if (colorScheme == 1u)
        return BarTone::dark;
    if (colorScheme == 2u)
        return BarTone::light;
    return BarTone::unknown;
}

PortalDesktopAppearance::PortalDesktopAppearance(QDBusConnection bus, QString currentDesktop, QObject *parent)
    : DesktopAppearance(parent)
    , m_currentDesktop(std::move(currentDesktop))
{
    const QString appearance = QStringLiteral("org.freedesktop.appearance");
    auto *portal = new PortalSettings(
        std::move(bus),
        {{appearance, QStringLiteral("color-scheme")}, {appearance, QStringLiteral("accent-color")}}, this);
    connect(portal, &PortalSettings::told, this, &PortalDesktopAppearance::take);
}

BarTone PortalDesktopAppearance::barTone() const
{
    return barToneFrom(m_trayIconColour, m_currentDesktop, m_colorScheme);
}

void PortalDesktopAppearance::setTrayIconColour(const std::optional<QColor> &colour)
{
    update([&] { m_trayIconColour = colour; });
}

void PortalDesktopAppearance::take(qsizetype setting, const QVariant &value)
{
    update([&] {
        if (setting == colorSchemeSetting)
            m_colorScheme = colorSchemeFrom(value);
        else if (setting == accentColorSetting)
            m_accent = accentFrom(value);
    });
}

void PortalDesktopAppearance::update(const std::function<void()> &change)
{
    const BarTone tone = barTone();
    const std::optional<QColor> accent = m_accent;
    change();
    if (barTone() != tone || m_accent != accent)
        Q_EMIT changed();
}

} // namespace korvane::platform
