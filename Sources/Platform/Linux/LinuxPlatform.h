#pragma once

#include "Platform/Linux/CallbackRelay.h"
#include "Platform/Ports.h"

#include <QStringList>

#include <memory>

namespace korvane::platform {

class DesktopUrlOpener;
class FreedesktopNotifications;
class IdentityServiceClient;
class KeychainSecretStore;
class HostnamedApplicationInfo;
class PortalDesktopAppearance;
class IniSettingsStore;
class FreedesktopTrayHost;
class LogindWakeMonitor;
class PortalMotionPreference;
class SystemClock;
class UnavailablePushMessaging;
class UnavailableRemoteNotifications;
class XcbTrayManagerWatch;
class XdgAutostartLoginItem;

// Owns the Linux adapters and hands them out as ports. It also owns the relay that keeps one instance
// per user: a second start hands its callback URL, or its wish to see the panel, over here.
class LinuxPlatform
{
public:
    // Takes hand-overs at the socket path, unless it is empty; call only as the one instance.
    explicit LinuxPlatform(const QString &callbackSocketPath);
    ~LinuxPlatform();
    LinuxPlatform(const LinuxPlatform &) = delete;
    LinuxPlatform &operator=(const LinuxPlatform &) = delete;

    Ports ports() const;

    // In a second process: hands the sign-in callback among the arguments to the running instance, or
    // without one asks it to show itself.
    static QCoro::Task<CallbackRelay::HandOver> handOverToRunningInstance(QStringList arguments,
                                                                          QString socketPath, Clock &clock);

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<SystemClock> m_clock;
    std::unique_ptr<HostnamedApplicationInfo> m_application;
    std::unique_ptr<IniSettingsStore> m_settings;
    std::unique_ptr<DesktopUrlOpener> m_urls;
    std::unique_ptr<LogindWakeMonitor> m_wake;
    std::unique_ptr<PortalMotionPreference> m_motion;
    std::unique_ptr<XdgAutostartLoginItem> m_loginItem;
    std::unique_ptr<XcbTrayManagerWatch> m_xembedTray;
    std::unique_ptr<FreedesktopTrayHost> m_trayHost;
    std::unique_ptr<PortalDesktopAppearance> m_appearance;
    std::unique_ptr<FreedesktopNotifications> m_notifications;
    std::unique_ptr<UnavailableRemoteNotifications> m_remoteNotifications;
    std::unique_ptr<UnavailablePushMessaging> m_pushMessaging;
    std::unique_ptr<KeychainSecretStore> m_secrets;
    std::unique_ptr<IdentityServiceClient> m_identity;
    std::unique_ptr<CallbackRelay> m_callbacks;
};

} // namespace korvane::platform
