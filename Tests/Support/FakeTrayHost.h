#pragma once

#include "Platform/TrayHost.h"
#include "Platform/TrayIcon.h"

#include <QPointer>

namespace korvane::testing {

// A tray icon that keeps what it is given and is clicked when the test says so.
class FakeTrayIcon final : public platform::TrayIcon
{
    Q_OBJECT

public:
    using TrayIcon::TrayIcon;

    bool shown = false;

    void setIcon(const QIcon &icon) override { m_icon = icon; }
    QIcon icon() const override { return m_icon; }
    void setToolTip(const QString &text) override { m_toolTip = text; }
    QString toolTip() const override { return m_toolTip; }
    void show() override { shown = true; }

    void click(const QRect &anchor) { Q_EMIT activated(anchor); }

private:
    QIcon m_icon;
    QString m_toolTip;
};

// A tray host that becomes ready when the test says so, and makes fake icons.
class FakeTrayHost final : public platform::TrayHost
{
    Q_OBJECT

public:
    using TrayHost::TrayHost;

    int watches = 0;
    // The icon made last, while it exists.
    QPointer<FakeTrayIcon> icon;

    void watch() override { ++watches; }
    std::unique_ptr<platform::TrayIcon> makeIcon() override
    {
        auto made = std::make_unique<FakeTrayIcon>();
        icon = made.get();
        return made;
    }
    void appear() { Q_EMIT ready(); }
};

} // namespace korvane::testing
