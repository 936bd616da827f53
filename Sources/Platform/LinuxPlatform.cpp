#include "Platform/LinuxPlatform.h"

#include "Platform/DesktopUrlOpener.h"
#include "Platform/LinuxApplicationInfo.h"
#include "Platform/LinuxSettingsStore.h"
#include "Platform/SystemClock.h"

#include <QNetworkAccessManager>

namespace korvane::platform {

LinuxPlatform::LinuxPlatform()
    : m_network(std::make_unique<QNetworkAccessManager>())
    , m_clock(std::make_unique<SystemClock>())
    , m_application(std::make_unique<LinuxApplicationInfo>())
    , m_settings(
          std::make_unique<LinuxSettingsStore>(LinuxSettingsStore::defaultPath(m_application->bundleId())))
    , m_urls(std::make_unique<DesktopUrlOpener>())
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
    return ports;
}

} // namespace korvane::platform
