#include "KorvaneBar/Run.h"

#include "KorvaneBar/KorvaneBarApp.h"
#include "KorvaneBar/WindowPlatform.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace korvane::bar {

int run(QApplication &application, const platform::Ports &ports, const QProcessEnvironment &environment)
{
    QApplication::setQuitOnLastWindowClosed(false);
    const PanelWindow panelWindow = panelWindowOn(QGuiApplication::platformName());
    if (panelWindow == PanelWindow::ordinaryWindow)
        std::fputs("korvane-bar: on Wayland the panel cannot be placed at the icon; it opens as an ordinary "
                   "window where the compositor puts it.\n",
                   stderr);
    KorvaneBarApp app(ports, environment, panelWindow);
    QTimer::singleShot(0, &app.delegate(), &AppDelegate::launched);
    return application.exec();
}

} // namespace korvane::bar
