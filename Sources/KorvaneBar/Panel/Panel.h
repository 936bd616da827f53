#pragma once

#include "KorvaneBar/Panel/PanelEnvironment.h"
#include "KorvaneBar/SharedConstants.h"
#include "KorvaneBar/StateModel.h"
#include "KorvaneCore/Copy.h"

#include <QWidget>

class QVBoxLayout;

namespace korvane::bar {

class Footer;

// The panel under the tray icon: the view of the current phase, a divider and the footer, in a
// frameless popup `panelWidth` wide whose height follows its content, inside a one-pixel edge in the
// palette's mid colour that sets it off from the windows behind it. Its links take the palette's
// link colour or the desktop's accent. It keeps the text set it was built with; only a change of
// phase rebuilds it.
class Panel final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int panelWidth = shared::panelWidth;

    Panel(const PanelEnvironment &environment, const Copy &copy, QWidget *parent = nullptr);

    // The view of the current phase.
    QWidget *phaseView() const { return m_phaseView; }
    Footer *footer() const { return m_footer; }
    int buildCount() const { return m_builds; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void takeLinkColor();
    QWidget *makePhaseView(const StateModel::Phase &phase);
    void fitHeight();

    PanelEnvironment m_environment;
    Copy m_copy;
    QVBoxLayout *m_column;
    QWidget *m_phaseView = nullptr;
    Footer *m_footer;
    int m_builds = 0;
};

} // namespace korvane::bar
