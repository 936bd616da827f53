#pragma once

#include <QDateTime>

#include <functional>

namespace korvane {
struct Outage;
}

namespace korvane::platform {
class ApplicationInfo;
class DesktopAppearance;
class LoginItem;
class UrlOpener;
} // namespace korvane::platform

namespace korvane::bar {

class StateModel;

// What the panel's views use: the model, and the desktop's services and facts, each read at the
// moment a view needs it. Nothing here is owned; everything outlives the panel.
struct PanelEnvironment
{
    StateModel *model = nullptr;
    platform::UrlOpener *urls = nullptr;
    platform::LoginItem *loginItem = nullptr;
    platform::ApplicationInfo *application = nullptr;
    // The desktop's accent colour, for links.
    platform::DesktopAppearance *appearance = nullptr;
    // Wall-clock time, for how long ago an outage began.
    std::function<QDateTime()> now;
    // Whether the push-messaging client was configured at launch.
    std::function<bool()> pushConfigured;
};

// The active organization's overview page, or the web application when none is active.
void openOverview(const PanelEnvironment &environment);
// The outage's page, or the web application when no organization is active.
void openOutage(const PanelEnvironment &environment, const Outage &outage);

} // namespace korvane::bar
