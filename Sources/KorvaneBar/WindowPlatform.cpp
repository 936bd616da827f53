#include "KorvaneBar/WindowPlatform.h"

#include <QProcessEnvironment>

namespace korvane::bar {

QByteArray preferredQtPlatform(const QProcessEnvironment &environment, const QByteArrayList &arguments)
{
    const bool chosen = !environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty() ||
                        arguments.contains("-platform") || arguments.contains("--platform");
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    return !chosen && wayland ? QByteArrayLiteral("wayland;xcb") : QByteArray();
}

PanelWindow panelWindowOn(QStringView platformName)
{
    return platformName.startsWith(u"wayland") ? PanelWindow::ordinaryWindow : PanelWindow::popupAtIcon;
}

} // namespace korvane::bar
