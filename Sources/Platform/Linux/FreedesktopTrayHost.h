#pragma once

#include "Platform/TrayHost.h"

#include <QCoroTask>
#include <QDBusConnection>

#include <chrono>
#include <stop_token>

namespace korvane::platform {

class Clock;
class XEmbedTrayWatch;

// Ready as soon as a tray is there: a StatusNotifierWatcher on the session bus that reports a
// registered host (then the icon is a StatusNotifierItem of our own, which passes on where the
// click was), or else an X11 tray (then Qt's XEmbed icon). With both, the watcher wins; an X11 tray
// waits only for the watcher's answer, at most the grace period. With neither, it keeps watching
// both and says once, after the grace period, that the icon will appear when a tray starts.
class FreedesktopTrayHost final : public TrayHost
{
    Q_OBJECT

public:
    enum class Kind { none, statusNotifierItem, xembed };

    static constexpr std::chrono::seconds defaultGrace{3};

    // `xembed` may be null where no X11 tray can show the icon (a Qt platform other than xcb).
    // `itemId` names the application to StatusNotifierItem hosts.
    FreedesktopTrayHost(QDBusConnection bus, XEmbedTrayWatch *xembed, Clock &clock, QString itemId,
                        std::chrono::milliseconds grace = defaultGrace, QObject *parent = nullptr);
    ~FreedesktopTrayHost() override;

    void watch() override;
    std::unique_ptr<TrayIcon> makeIcon() override;

    // The kind of tray chosen; none before ready().
    Kind kind() const { return m_kind; }

private Q_SLOTS:
    void hostRegistered();

private:
    QCoro::Task<> askWatcher();
    QCoro::Task<> waitForGrace();
    void choose();
    void become(Kind kind);

    QDBusConnection m_bus;
    XEmbedTrayWatch *m_xembed;
    Clock &m_clock;
    QString m_itemId;
    std::chrono::milliseconds m_grace;
    std::stop_source m_stop;
    bool m_watcherAnswered = false;
    bool m_hostRegistered = false;
    bool m_graceOver = false;
    Kind m_kind = Kind::none;
};

} // namespace korvane::platform
