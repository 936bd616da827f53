#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QStringView>

class QProcessEnvironment;

namespace korvane::bar {

// How the panel's window can be shown. Where the application may place its windows (X11, also
// XWayland) the panel is a popup at the icon; on a Wayland session without XWayland the compositor
// places every window, so it opens as an ordinary window there.
enum class PanelWindow { popupAtIcon, ordinaryWindow };

// The Qt platform to ask for before the application object exists: X11 through XWayland when a
// Wayland session has it, since only there can the panel be placed at the icon (Wayland as the
// fallback, should the X11 display not answer). Empty leaves the choice to Qt: when the user made
// it (QT_QPA_PLATFORM, -platform), or when there is only one kind of display.
QByteArray preferredQtPlatform(const QProcessEnvironment &environment, const QByteArrayList &arguments);

// How the panel can be shown on the Qt platform that runs.
PanelWindow panelWindowOn(QStringView platformName);

} // namespace korvane::bar
