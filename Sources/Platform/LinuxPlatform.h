#pragma once

#include "Platform/Ports.h"

#include <memory>

namespace korvane::platform {

class DesktopUrlOpener;
class LinuxApplicationInfo;
class LinuxSettingsStore;
class LogindWakeMonitor;
class PortalMotionPreference;
class StatusNotifierTrayHost;
class SystemClock;
class XdgAutostartLoginItem;

// Owns the Linux adapters and hands them out as ports. The identity client is not made here:
// whoever composes the application sets that member.
class LinuxPlatform
{
public:
    LinuxPlatform();
    ~LinuxPlatform();
    LinuxPlatform(const LinuxPlatform &) = delete;
    LinuxPlatform &operator=(const LinuxPlatform &) = delete;

    Ports ports() const;

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<SystemClock> m_clock;
    std::unique_ptr<LinuxApplicationInfo> m_application;
    std::unique_ptr<LinuxSettingsStore> m_settings;
    std::unique_ptr<DesktopUrlOpener> m_urls;
    std::unique_ptr<LogindWakeMonitor> m_wake;
    std::unique_ptr<PortalMotionPreference> m_motion;
    std::unique_ptr<XdgAutostartLoginItem> m_loginItem;
    std::unique_ptr<StatusNotifierTrayHost> m_trayHost;
};

} // namespace korvane::platform
