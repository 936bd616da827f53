#include "KorvaneBar/KorvaneBarApp.h"

#include "KorvaneBar/OrbelImage.h"
#include "KorvaneBar/Panel/Panel.h"
#include "KorvaneBar/PanelLanguage.h"
#include "KorvaneBar/PanelPlacement.h"
#include "KorvaneBar/WindowPlatform.h"
#include "Platform/ApplicationInfo.h"
#include "Platform/Clock.h"
#include "Platform/DesktopAppearance.h"
#include "Platform/ReopenRequests.h"
#include "Platform/TrayHost.h"
#include "Platform/TrayIcon.h"
#include "Platform/UrlOpener.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace korvane::bar {

KorvaneBarApp::KorvaneBarApp(const platform::Ports &ports, const QProcessEnvironment &environment,
                             PanelWindow panelWindow)
    : m_ports(ports)
    , m_delegate(ports)
    , m_model(ports, environment)
    , m_panelWindow(panelWindow)
{
    m_delegate.model = &m_model;
    connect(ports.trayHost, &platform::TrayHost::ready, this, &KorvaneBarApp::makeTrayIcon);
    if (ports.reopen)
        connect(ports.reopen, &platform::ReopenRequests::reopened, this, &KorvaneBarApp::showPanel);
    // The panel is a popup that holds the keyboard and the mouse: whatever goes to the browser (a
    // link, the sign-in page) would otherwise lose its first click to closing the panel, and its
    // typing to the panel.
    if (ports.urls)
        connect(ports.urls, &platform::UrlOpener::handingOver, this, &KorvaneBarApp::closePanel);
    ports.trayHost->watch();
}

KorvaneBarApp::~KorvaneBarApp() = default;

void KorvaneBarApp::makeTrayIcon()
{
    if (m_trayIcon)
        return;
    m_trayIcon = m_ports.trayHost->makeIcon();
    if (!m_trayIcon)
        return;
    m_trayIcon->setToolTip(OrbelImage::accessibleDescription.toString());
    showIcon();
    connect(&m_model, &StateModel::orbelChanged, this, &KorvaneBarApp::showIcon);
    connect(&m_model, &StateModel::lidChanged, this, &KorvaneBarApp::showIcon);
    connect(m_ports.appearance, &platform::DesktopAppearance::changed, this, &KorvaneBarApp::showIcon);
    connect(m_trayIcon.get(), &platform::TrayIcon::activated, this, &KorvaneBarApp::togglePanel);
    m_trayIcon->show();
}

void KorvaneBarApp::showIcon()
{
    m_trayIcon->setIcon(OrbelImage::icon(m_model.orbel(), m_model.lid(), m_ports.appearance->barTone(),
                                         qApp->devicePixelRatio()));
}

void KorvaneBarApp::togglePanel(const QRect &anchor)
{
    if (m_panel && m_panel->isVisible()) {
        m_panel->close();
        return;
    }
    const Copy copy(panelLanguage(*m_ports.application));
    m_panel = std::make_unique<Panel>(panelEnvironment(), copy);
    m_panel->installEventFilter(this);
    m_pointerCame = false;
    if (m_panelWindow == PanelWindow::ordinaryWindow) {
        m_panel->setWindowFlags(Qt::Window);
        m_panel->setWindowTitle(OrbelImage::accessibleDescription.toString());
    }
    m_anchor = anchor.isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : anchor;
    placePanel();
    m_panel->show();
    m_panel->activateWindow();
}

void KorvaneBarApp::closePanel()
{
    if (m_panel && m_panel->isVisible())
        m_panel->close();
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
    if (m_panelWindow == PanelWindow::ordinaryWindow)
        return; // the compositor places it
    const QScreen *screen = QGuiApplication::screenAt(m_anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    m_panel->move(panelPosition(m_anchor, m_panel->size(), screen->availableGeometry()));
}

bool KorvaneBarApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel.get() && m_panelWindow == PanelWindow::ordinaryWindow)
        followFocus(event);
    if (watched == m_panel.get() && event->type() == QEvent::Resize)
        placePanel(); // a new phase may make the panel taller; it stays at the icon and on the screen
    else if (watched == m_panel.get() && closesPanel(event))
        m_panel->close();
    else if (watched == m_panel.get() && event->type() == QEvent::Hide)
        // Closed by a click elsewhere or Escape: gone once the event that closed it is over.
        QTimer::singleShot(0, this, [this] {
            if (m_panel && !m_panel->isVisible())
                m_panel.reset();
        });
    return QObject::eventFilter(watched, event);
}

// A popup closes itself on a click elsewhere and on Escape; a window does so here, on losing the
// focus to a click elsewhere once the pointer has been over it.
bool KorvaneBarApp::closesPanel(const QEvent *event) const
{
    if (m_panelWindow != PanelWindow::ordinaryWindow)
        return false;
    if (event->type() == QEvent::WindowDeactivate)
        return m_pointerCame;
    return event->type() == QEvent::KeyPress &&
           static_cast<const QKeyEvent *>(event)->matches(QKeySequence::Cancel);
}

void KorvaneBarApp::followFocus(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        m_pointerCame = true;
        break;
    case QEvent::WindowActivate:
        m_refocused.request_stop();
        break;
    case QEvent::WindowDeactivate:
        if (!m_pointerCame)
            closeUnlessRefocused();
        break;
    default:
        break;
    }
}

QCoro::Task<> KorvaneBarApp::closeUnlessRefocused()
{
    try {
        m_refocused.request_stop();
        m_refocused = std::stop_source();
        QPointer<KorvaneBarApp> self(this);
        QPointer<Panel> panel(m_panel.get());
        const std::stop_token refocused = m_refocused.get_token();
        const bool fullTime = co_await m_ports.clock->sleep(focusGrace, refocused);
        // The focus may have come back just as the time ran out.
        if (self && panel && fullTime && !refocused.stop_requested())
            panel->close();
    } catch (...) {
        // A failed pause leaves the panel open; a click on the icon or Escape still closes it.
    }
}

PanelEnvironment KorvaneBarApp::panelEnvironment()
{
    return PanelEnvironment{
        .model = &m_model,
        .urls = m_ports.urls,
        .loginItem = m_ports.loginItem,
        .application = m_ports.application,
        .appearance = m_ports.appearance,
        .now = [] { return QDateTime::currentDateTimeUtc(); },
        .pushConfigured = [this] { return m_delegate.pushConfigured(); },
    };
}

} // namespace korvane::bar
