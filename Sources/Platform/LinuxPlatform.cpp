#include "Platform/LinuxPlatform.h"

#include "Platform/DesktopUrlOpener.h"
#include "Platform/LinuxApplicationInfo.h"
#include "Platform/LinuxSettingsStore.h"
#include "Platform/LogindWakeMonitor.h"
#include "Platform/PortalMotionPreference.h"
#include "Platform/StatusNotifierTrayHost.h"
#include "Platform/SystemClock.h"
#include "Platform/XdgAutostartLoginItem.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QNetworkAccessManager>

namespace korvane::platform {

LinuxPlatform::LinuxPlatform()
    : m_network(std::make_unique<QNetworkAccessManager>())
    , m_clock(std::make_unique<SystemClock>())
    , m_application(std::make_unique<LinuxApplicationInfo>())
    , m_settings(
          std::make_unique<LinuxSettingsStore>(LinuxSettingsStore::defaultPath(m_application->bundleId())))
    , m_urls(std::make_unique<DesktopUrlOpener>())
    , m_wake(std::make_unique<LogindWakeMonitor>(QDBusConnection::systemBus()))
    , m_motion(std::make_unique<PortalMotionPreference>(QDBusConnection::sessionBus()))
    , m_loginItem(std::make_unique<XdgAutostartLoginItem>(m_application->bundleId(),
                                                          QCoreApplication::applicationFilePath(),
                                                          XdgAutostartLoginItem::defaultConfigHome()))
    , m_trayHost(std::make_unique<StatusNotifierTrayHost>(QDBusConnection::sessionBus(), *m_clock))
{}

LinuxPlatform::~LinuxPlatform() = default;

Ports LinuxPlatform::ports() const
{
    Ports ports;
    ports.network = m_network.get();
    ports.clock = m_clock.get();
    ports.settings = m_settings.get();
    ports.application = m_application.get();
    ports.urls = m_urls.get();
    ports.wake = m_wake.get();
    ports.motion = m_motion.get();
    ports.loginItem = m_loginItem.get();
    ports.trayHost = m_trayHost.get();
    return ports;
}

} // namespace korvane::platform
