#pragma once

#include "Platform/TrayIcon.h"

#include <QCoroTask>
#include <QDBusConnection>

namespace korvane::platform {

class StatusNotifierItemAdaptor;

// A tray icon as a StatusNotifierItem of its own on the session bus (`org.kde.StatusNotifierItem`
// at /StatusNotifierItem, under a name of its own that it registers with the
// `org.kde.StatusNotifierWatcher`). Unlike Qt's tray icon it passes on the point that the tray
// reports with a click, so the panel can open there where the application cannot learn the cursor
// position (XWayland while the pointer is over a Wayland surface). It registers again whenever a
// watcher starts. Every bus call is asynchronous.
class StatusNotifierItem final : public TrayIcon
{
    Q_OBJECT

public:
    static constexpr QStringView objectPath = u"/StatusNotifierItem";
    static constexpr QStringView interfaceName = u"org.kde.StatusNotifierItem";
    // The tray's watcher, which items register with; its interface has the same name.
    static constexpr QStringView watcherService = u"org.kde.StatusNotifierWatcher";
    static constexpr QStringView watcherPath = u"/StatusNotifierWatcher";

    // `id` names the application to the tray, the same on every start.
    StatusNotifierItem(QDBusConnection bus, const QString &id, QObject *parent = nullptr);
    ~StatusNotifierItem() override;

    void setIcon(const QIcon &icon) override;
    QIcon icon() const override { return m_icon; }
    void setToolTip(const QString &text) override;
    QString toolTip() const override { return m_toolTip; }
    void show() override;

    // The well-known name under which the item is registered.
    QString serviceName() const { return m_serviceName; }

private:
    void activate(int x, int y);
    QCoro::Task<> takeName();
    QCoro::Task<> registerWithWatcher();

    QDBusConnection m_bus;
    QString m_serviceName;
    QIcon m_icon;
    QString m_toolTip;
    StatusNotifierItemAdaptor *m_adaptor; // a child: QtDBus finds adaptors among the children
    bool m_shown = false;
};

} // namespace korvane::platform
