#pragma once

#include "Platform/TrayHost.h"

#include <QCoroTask>
#include <QDBusConnection>

#include <chrono>
#include <stop_token>

namespace korvane::platform {

class Clock;

// Ready as soon as the session bus's StatusNotifierWatcher reports a registered host, so that Qt
// makes a StatusNotifierItem; otherwise after a grace period, when Qt falls back to XEmbed, whose
// icon appears whenever a tray starts. Without a bus the grace period alone decides.
class StatusNotifierTrayHost final : public TrayHost
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds defaultGrace{3};

    StatusNotifierTrayHost(QDBusConnection bus, Clock &clock, std::chrono::milliseconds grace = defaultGrace,
                           QObject *parent = nullptr);
    ~StatusNotifierTrayHost() override;

    void watch() override;

private Q_SLOTS:
    void hostRegistered();

private:
    QCoro::Task<> askWatcher();
    QCoro::Task<> waitForGrace();
    void becomeReady();

    QDBusConnection m_bus;
    Clock &m_clock;
    std::chrono::milliseconds m_grace;
    std::stop_source m_stop;
    bool m_ready = false;
};

} // namespace korvane::platform
