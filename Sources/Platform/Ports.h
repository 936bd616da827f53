#pragma once

class QNetworkAccessManager;

namespace korvane::platform {

class ApplicationInfo;
class Clock;
class DesktopAppearance;
class IdentityClient;
class LoginItem;
class MotionPreference;
class PushMessaging;
class RemoteNotifications;
class ReopenRequests;
class SettingsStore;
class TrayHost;
class UrlOpener;
class UserNotifications;
class WakeMonitor;

// Every operating-system service the application uses, handed over once at start-up. The pointers
// do not own: the Linux platform (or a test's fakes) outlives the application that uses them.
struct Ports
{
    QNetworkAccessManager *network = nullptr;
    Clock *clock = nullptr;
    SettingsStore *settings = nullptr;
    WakeMonitor *wake = nullptr;
    MotionPreference *motion = nullptr;
    ApplicationInfo *application = nullptr;
    UrlOpener *urls = nullptr;
    IdentityClient *identity = nullptr;
    UserNotifications *notifications = nullptr;
    RemoteNotifications *remoteNotifications = nullptr;
    PushMessaging *pushMessaging = nullptr;
    LoginItem *loginItem = nullptr;
    TrayHost *trayHost = nullptr;
    DesktopAppearance *appearance = nullptr;
    ReopenRequests *reopen = nullptr;
};

} // namespace korvane::platform
