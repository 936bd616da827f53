#pragma once

#include "Platform/DesktopAppearance.h"

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <optional>

namespace korvane::platform {

// The bar's tone from what the desktop tells, the first that holds:
// 1. the icon colour an XEmbed tray asks for (a light icon means a dark bar, and so on);
// 2. a desktop whose bar has one tone whatever the user's preference (GNOME's top bar is dark);
// 3. the settings portal's colour scheme (1 prefers dark, 2 prefers light);
// otherwise unknown.
BarTone barToneFrom(const std::optional<QColor> &trayIconColour, const QString &currentDesktop,
                    std::optional<uint> colorScheme);

// The desktop's appearance on Linux: the settings portal's "color-scheme" and "accent-color" (read
// without blocking and followed), the desktop's name ($XDG_CURRENT_DESKTOP), and the XEmbed tray's
// icon colour, which its owner passes in as the tray tells it.
class PortalDesktopAppearance final : public DesktopAppearance
{
    Q_OBJECT

public:
    // The session bus in the application; tests pass a private one.
    PortalDesktopAppearance(QDBusConnection bus, QString currentDesktop, QObject *parent = nullptr);

    BarTone barTone() const override;
    std::optional<QColor> accentColor() const override { return m_accent; }

    void setTrayIconColour(const std::optional<QColor> &colour);

private:
    void take(qsizetype setting, const QVariant &value);
    void update(const std::function<void()> &change);

    QString m_currentDesktop;
    std::optional<QColor> m_trayIconColour;
    std::optional<uint> m_colorScheme;
    std::optional<QColor> m_accent;
};

} // namespace korvane::platform
