#pragma once

#include "Monitor.h"
#include "Panel/Panel.h"
#include "Panel/PanelEnvironment.h"
#include "Platform/Ports.h"
#include "Push.h"

#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>

#include <memory>

class QApplication;
class QProcessEnvironment;

namespace korvane::bar {

// The application: its delegate, its one model, the tray icon that shows the model's icon state,
// and the panel that a click on the icon opens under it.
class KorvaneBarApp final : public QObject
{
    Q_OBJECT

public:
    // The ports outlive the application; the environment is read here and not kept.
    KorvaneBarApp(const platform::Ports &ports, const QProcessEnvironment &environment);
    ~KorvaneBarApp() override;

    StateModel &model() { return m_model; }
    AppDelegate &delegate() { return m_delegate; }
    // None until a tray host is there.
    QSystemTrayIcon *trayIcon() const { return m_trayIcon.get(); }
    // None while no panel is open.
    Panel *panel() const { return m_panel.get(); }

    // Closes the open panel, or builds a new one, in the user's first preferred language, and opens
    // it under the anchor: the icon's geometry, or the cursor when the host tells none.
    void togglePanel(const QRect &anchor);
    // Opens the panel where a click that tells no geometry would, or brings forward the open one.
    void showPanel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeTrayIcon();
    void showIcon();
    void placePanel();
    PanelEnvironment panelEnvironment();

    const platform::Ports m_ports;
    // Made before the model, as the start-up order asks.
    AppDelegate m_delegate;
    StateModel m_model;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    std::unique_ptr<Panel> m_panel;
    QRect m_anchor;
};

// Makes the application on the ports, lets its delegate know when launching has finished, and runs
// the event loop until the application quits. The whole of main, for the real ports and the demo's.
int run(QApplication &application, const platform::Ports &ports, const QProcessEnvironment &environment);

} // namespace korvane::bar
