#pragma once

#include "KorvaneBar/Panel/PanelEnvironment.h"
#include "KorvaneCore/Copy.h"

#include <QTimer>
#include <QWidget>

class QFrame;
class QLabel;

namespace korvane::bar {

class OutageList;
class StatusDot;

// The panel's view while live or unreachable: the status dot and headline, the counts or an offline
// caption, the open outages as rows, and notes on what is down without an outage and on monitors
// that are not being checked. Rebuilt only when the phase or the organization state changes.
class Status final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listLimit = 280;

    Status(const PanelEnvironment &environment, const Copy &copy, QWidget *parent = nullptr);

    int buildCount() const { return m_builds; }
    OutageList &outageList() const { return *m_list; }
    const QTimer &ticker() const { return m_ticker; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rebuild();
    void showTimes();

    PanelEnvironment m_environment;
    Copy m_copy;
    StatusDot *m_dot;
    QLabel *m_headline;
    QLabel *m_caption;
    QFrame *m_divider;
    OutageList *m_list;
    QLabel *m_downNote;
    QLabel *m_unavailableNote;
    QTimer m_ticker;
    int m_builds = 0;
};

} // namespace korvane::bar
