#pragma once

#include "KorvaneBar/AppDelegate.h"
#include "KorvaneBar/Panel/Panel.h"
#include "KorvaneBar/Panel/PanelEnvironment.h"
#include "KorvaneBar/StateModel.h"
#include "KorvaneBar/WindowPlatform.h"
#include "Platform/Ports.h"

#include <QCoroTask>
#include <QObject>
#include <QRect>

#include <chrono>
#include <memory>
#include <stop_token>

class QProcessEnvironment;

namespace korvane::platform {
class TrayIcon;
}

namespace korvane::bar {

// The application: its delegate, its one model, the tray icon that shows the model's icon state,
// and the panel that a click on the icon opens under it.
class KorvaneBarApp final : public QObject
{
    Q_OBJECT

public:
    // Where the compositor places the panel as a window, it may hand the focus to every window that
    // the pointer crosses (focus follows the mouse), and the pointer's way from the bar to the panel
    // crosses other windows; the panel has the focus back once the pointer reaches it. So a panel
    // that the pointer has not been over yet closes only when it has been without the focus this long.
    static constexpr std::chrono::milliseconds focusGrace{1500};

    // The ports outlive the application; the environment is read here and not kept.
    KorvaneBarApp(const platform::Ports &ports, const QProcessEnvironment &environment,
                  PanelWindow panelWindow = PanelWindow::popupAtIcon);
    ~KorvaneBarApp() override;

    StateModel &model() { return m_model; }
    AppDelegate &delegate() { return m_delegate; }
    // None until a tray host is there.
    platform::TrayIcon *trayIcon() const { return m_trayIcon.get(); }
    // None while no panel is open.
    Panel *panel() const { return m_panel.get(); }

    // Closes the open panel, or builds a new one, in the user's first preferred language, and opens
    // it at the anchor (where the tray says the click was, or the icon's geometry), or at the cursor
    // when the anchor is empty.
    void togglePanel(const QRect &anchor);
    // Opens the panel where a click that tells no geometry would, or brings forward the open one.
    void showPanel();
    void closePanel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeTrayIcon();
    void showIcon();
    void placePanel();
    bool closesPanel(const QEvent *event) const;
    void followFocus(const QEvent *event);
    QCoro::Task<> closeUnlessRefocused();
    PanelEnvironment panelEnvironment();

    const platform::Ports m_ports;
    // Made before the model, as the start-up order asks.
    AppDelegate m_delegate;
    StateModel m_model;
    const PanelWindow m_panelWindow;
    std::unique_ptr<platform::TrayIcon> m_trayIcon;
    std::unique_ptr<Panel> m_panel;
    QRect m_anchor;
    bool m_pointerCame = false; // over the open panel, since it opened
    std::stop_source m_refocused;
};

} // namespace korvane::bar
