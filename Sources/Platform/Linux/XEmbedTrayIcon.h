#pragma once

#include "Platform/TrayIcon.h"

#include <QSystemTrayIcon>

namespace korvane::platform {

// A tray icon embedded in an X11 tray (XEmbed), through Qt's own tray icon, which knows the
// icon's geometry.
class XEmbedTrayIcon final : public TrayIcon
{
    Q_OBJECT

public:
    explicit XEmbedTrayIcon(QObject *parent = nullptr);

    void setIcon(const QIcon &icon) override { m_icon.setIcon(icon); }
    QIcon icon() const override { return m_icon.icon(); }
    void setToolTip(const QString &text) override { m_icon.setToolTip(text); }
    QString toolTip() const override { return m_icon.toolTip(); }
    void show() override { m_icon.show(); }

private:
    QSystemTrayIcon m_icon;
};

} // namespace korvane::platform
