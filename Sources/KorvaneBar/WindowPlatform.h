#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QStringView>

class QProcessEnvironment;

namespace korvane::bar {

// How the panel's window can be shown. Where the application may place its windows and see every
// click (X11) the panel is a popup at the icon; on Wayland the compositor places every window, so it
// opens as an ordinary window there.
enum class PanelWindow { popupAtIcon, ordinaryWindow };

// The Qt platform to ask for before the application object exists: Wayland itself whenever there is
// a Wayland display, X11 only should it not answer. Through XWayland the panel could be placed at the
// icon, but an X11 popup's grab sees only X clients: a click on a Wayland window, the desktop or the
// bar would not close it, and it would keep the keyboard. Closing correctly comes first. (The
// layer-shell protocol would give both, but Qt 6 has no binding for it here.) Empty leaves the choice
// to Qt: when the user made it (QT_QPA_PLATFORM, -platform), or on X11 alone.
QByteArray preferredQtPlatform(const QProcessEnvironment &environment, const QByteArrayList &arguments);

// How the panel can be shown on the Qt platform that runs.
PanelWindow panelWindowOn(QStringView platformName);

} // namespace korvane::bar
