#pragma once

#include "KorvaneBar/Panel/OutageRow.h"
#include "KorvaneCore/API/Records.h"
#include "KorvaneCore/Copy.h"

#include <QDateTime>
#include <QListView>

#include <optional>

namespace korvane::bar {

class OutageListModel;

// The open outages as a list of drawn rows: only the rows in sight are laid out and painted, so a list
// of tens of thousands opens and changes at once. What it shows is always the list it was given,
// row for row; a row is known by its outage's id (and, where an answer repeats an id, by how many
// rows before it carry the same one), so a refresh that keeps an outage keeps its highlight and focus.
// A click, or Return, Enter or Space on the focused row, opens the row's outage.
class OutageList final : public QListView
{
    Q_OBJECT

public:
    OutageList(const Copy &copy, const QDateTime &now, QWidget *parent = nullptr);
    ~OutageList() override;

    void setOutages(const QList<Outage> &outages);
    const QList<Outage> &outages() const;
    // Moves the start times on; the status view calls it while the panel is shown.
    void showTime(const QDateTime &now);

    // The row as it is drawn now, in the viewport's coordinates.
    OutageRow row(int index) const;
    QRect rowRect(int index) const;
    std::optional<int> hoveredRow() const;

Q_SIGNALS:
    void opened(const Outage &outage);

protected:
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct RowKey
    {
        QString id;
        int repeat = 0;

        friend bool operator==(const RowKey &, const RowKey &) = default;
    };
    class Delegate;

    std::optional<RowKey> keyOf(std::optional<int> index) const;
    std::optional<int> indexOf(const std::optional<RowKey> &key) const;
    std::optional<int> rowAt(const QPointF &position) const;
    void hover(std::optional<int> index);

    Copy m_copy;
    QDateTime m_now;
    OutageListModel *m_model;
    std::optional<int> m_hovered;
};

} // namespace korvane::bar
