#include "Platform/Linux/LinuxPlatform.h"

#include "Platform/Identity/IdentityServiceClient.h"
#include "Platform/Linux/CallbackRelay.h"
#include "Platform/Linux/DesktopUrlOpener.h"
#include "Platform/Linux/FreedesktopNotifications.h"
#include "Platform/Linux/FreedesktopTrayHost.h"
#include "Platform/Linux/HostnamedApplicationInfo.h"
#include "Platform/Linux/IniSettingsStore.h"
#include "Platform/Linux/KeychainSecretStore.h"
#include "Platform/Linux/LogindWakeMonitor.h"
#include "Platform/Linux/PortalDesktopAppearance.h"
#include "Platform/Linux/PortalMotionPreference.h"
#include "Platform/Linux/SystemClock.h"
#include "Platform/Linux/UnavailablePushMessaging.h"
#include "Platform/Linux/UnavailableRemoteNotifications.h"
#include "Platform/Linux/XcbTrayManagerWatch.h"
#include "Platform/Linux/XdgAutostartLoginItem.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QNetworkAccessManager>

#include <cstdio>

namespace korvane::platform {

LinuxPlatform::LinuxPlatform(const QString &callbackSocketPath)
    : m_network(std::make_unique<QNetworkAccessManager>())
    , m_clock(std::make_unique<SystemClock>())
    , m_application(std::make_unique<HostnamedApplicationInfo>())
    , m_settings(std::make_unique<IniSettingsStore>(IniSettingsStore::defaultPath(m_application->bundleId())))
    , m_urls(std::make_unique<DesktopUrlOpener>())
    , m_wake(std::make_unique<LogindWakeMonitor>(QDBusConnection::systemBus()))
    , m_motion(std::make_unique<PortalMotionPreference>(QDBusConnection::sessionBus()))
    , m_loginItem(std::make_unique<XdgAutostartLoginItem>(m_application->bundleId(),
                                                          QCoreApplication::applicationFilePath(),
                                                          XdgAutostartLoginItem::defaultConfigHome()))
    // Qt's XEmbed icon exists only on its X11 platform, and only there do the tray's colours matter.
    , m_xembedTray(QGuiApplication::platformName() == QLatin1String("xcb")
                       ? std::make_unique<XcbTrayManagerWatch>()
                       : nullptr)
    , m_trayHost(std::make_unique<FreedesktopTrayHost>(QDBusConnection::sessionBus(), m_xembedTray.get(),
                                                       *m_clock, m_application->bundleId()))
    , m_appearance(std::make_unique<PortalDesktopAppearance>(QDBusConnection::sessionBus(),
                                                             qEnvironmentVariable("XDG_CURRENT_DESKTOP")))
    , m_notifications(std::make_unique<FreedesktopNotifications>(QDBusConnection::sessionBus(),
                                                                 m_application->bundleId()))
    , m_remoteNotifications(std::make_unique<UnavailableRemoteNotifications>())
    , m_pushMessaging(std::make_unique<UnavailablePushMessaging>())
    , m_secrets(std::make_unique<KeychainSecretStore>(QDBusConnection::sessionBus()))
    , m_identity(std::make_unique<IdentityServiceClient>(m_network.get(), m_secrets.get(), m_settings.get(),
                                                         m_urls.get(), m_clock.get()))
    , m_callbacks(std::make_unique<CallbackRelay>(callbackSocketPath, *m_clock))
{
    if (m_xembedTray) {
        const auto takeTrayColour = [this] { m_appearance->setTrayIconColour(m_xembedTray->iconColour()); };
        takeTrayColour();
        QObject::connect(m_xembedTray.get(), &XcbTrayManagerWatch::iconColourChanged, m_appearance.get(),
                         takeTrayColour);
    }
    QObject::connect(m_callbacks.get(), &CallbackRelay::received, m_identity.get(),
                     &IdentityServiceClient::handleCallback);
    if (callbackSocketPath.isEmpty())
        return;
    if (!m_callbacks->listen())
        std::fprintf(stderr, "korvane-bar: sign-in returns cannot be received: %s\n",
                     qPrintable(m_callbacks->errorString()));
}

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
    ports.appearance = m_appearance.get();
    ports.notifications = m_notifications.get();
    ports.remoteNotifications = m_remoteNotifications.get();
    ports.pushMessaging = m_pushMessaging.get();
    ports.identity = m_identity.get();
    ports.reopen = m_callbacks.get();
    return ports;
}

QCoro::Task<CallbackRelay::HandOver>
LinuxPlatform::handOverToRunningInstance(QStringList arguments, QString socketPath, Clock &clock)
{
    // The callback scheme is the bundle id; URL schemes compare without case.
    const QString bundleId = HostnamedApplicationInfo().bundleId();
    for (const QString &argument : arguments.mid(1)) {
        const QUrl url(argument);
        if (url.scheme().compare(bundleId, Qt::CaseInsensitive) == 0)
            co_return co_await CallbackRelay::forwardToRunningInstance(socketPath, url, clock);
    }
    co_return co_await CallbackRelay::reopenRunningInstance(socketPath, clock);
}

} // namespace korvane::platform
