#include "App.h"

#include "OrbelImage.h"
#include "Panel/Panel.h"
#include "PanelPlacement.h"
#include "Platform/ApplicationInfo.h"
#include "Platform/ReopenRequests.h"
#include "Platform/TrayHost.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace korvane::bar {

KorvaneBarApp::KorvaneBarApp(const platform::Ports &ports, const QProcessEnvironment &environment)
    : m_ports(ports)
    , m_delegate(ports)
    , m_model(ports, environment)
{
    m_delegate.model = &m_model;
    connect(ports.trayHost, &platform::TrayHost::ready, this, &KorvaneBarApp::makeTrayIcon);
    if (ports.reopen)
        connect(ports.reopen, &platform::ReopenRequests::reopened, this, &KorvaneBarApp::showPanel);
    ports.trayHost->watch();
}

KorvaneBarApp::~KorvaneBarApp() = default;

void KorvaneBarApp::makeTrayIcon()
{
    if (m_trayIcon)
        return;
    m_trayIcon = std::make_unique<QSystemTrayIcon>();
    m_trayIcon->setToolTip(OrbelImage::accessibleDescription.toString());
    showIcon();
    connect(&m_model, &StateModel::orbelChanged, this, &KorvaneBarApp::showIcon);
    connect(&m_model, &StateModel::lidChanged, this, &KorvaneBarApp::showIcon);
    // The outline follows the palette, so a switch between light and dark redraws the icon.
    qApp->installEventFilter(this);
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    togglePanel(m_trayIcon->geometry());
            });
    m_trayIcon->show();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        std::fputs("korvane-bar: no system tray is running; the icon appears as soon as one starts.\n",
                   stderr);
}

void KorvaneBarApp::showIcon()
{
    m_trayIcon->setIcon(OrbelImage::icon(m_model.orbel(), m_model.lid(),
                                         QGuiApplication::palette().color(QPalette::WindowText),
                                         qApp->devicePixelRatio()));
}

void KorvaneBarApp::togglePanel(const QRect &anchor)
{
    if (m_panel && m_panel->isVisible()) {
        m_panel->close();
        return;
    }
    const QStringList languages = m_ports.application->preferredLanguages();
    const Copy copy(languages.isEmpty() ? QStringLiteral("en") : languages.constFirst());
    m_panel = std::make_unique<Panel>(panelEnvironment(), copy);
    m_panel->installEventFilter(this);
    m_anchor = anchor.isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : anchor;
    placePanel();
    m_panel->show();
    m_panel->activateWindow();
}

void KorvaneBarApp::showPanel()
{
    if (m_panel && m_panel->isVisible())
        m_panel->activateWindow();
    else
        togglePanel({});
}

void KorvaneBarApp::placePanel()
{
    const QScreen *screen = QGuiApplication::screenAt(m_anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    m_panel->move(panelPosition(m_anchor, m_panel->size(), screen->availableGeometry()));
}

bool KorvaneBarApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel.get() && event->type() == QEvent::Resize)
        placePanel(); // a new phase may make the panel taller; it stays at the icon and on the screen
    else if (watched == m_panel.get() && event->type() == QEvent::Hide)
        // Closed by a click elsewhere or Escape: gone once the event that closed it is over.
        QTimer::singleShot(0, this, [this] {
            if (m_panel && !m_panel->isVisible())
                m_panel.reset();
        });
    else if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && m_trayIcon)
        showIcon();
    return QObject::eventFilter(watched, event);
}

PanelEnvironment KorvaneBarApp::panelEnvironment()
{
    return PanelEnvironment{
        .model = &m_model,
        .urls = m_ports.urls,
        .loginItem = m_ports.loginItem,
        .application = m_ports.application,
        .now = [] { return QDateTime::currentDateTimeUtc(); },
        .pushConfigured = [this] { return m_delegate.pushConfigured(); },
    };
}

int run(QApplication &application, const platform::Ports &ports, const QProcessEnvironment &environment)
{
    QApplication::setQuitOnLastWindowClosed(false);
    KorvaneBarApp app(ports, environment);
    QTimer::singleShot(0, &app.delegate(), &AppDelegate::applicationDidFinishLaunching);
    return application.exec();
}

} // namespace korvane::bar
