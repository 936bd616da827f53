#pragma once

#include "Platform/Ports.h"

#include <memory>

namespace korvane::platform {

class DesktopUrlOpener;
class LinuxApplicationInfo;
class LinuxSettingsStore;
class SystemClock;

// Owns the Linux adapters and hands them out as ports. The wake monitor, the motion preference and
// the identity client are not made here: whoever composes the application sets those three members.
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
};

} // namespace korvane::platform
