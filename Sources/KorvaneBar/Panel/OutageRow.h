#pragma once

#include "API/Records.h"
#include "Copy.h"

#include <QAbstractButton>
#include <QDateTime>

class QLabel;

namespace korvane::bar {

class ElidedLabel;

// One open outage in the status list: the object's name, its kind (and who is on it) and the time
// since it began. The whole 46-pixel row is one button, highlighted while the pointer is over it.
class OutageRow final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 46;

    OutageRow(const Outage &outage, const Copy &copy, const QDateTime &now, QWidget *parent = nullptr);

    const Outage &outage() const { return m_outage; }
    void setOutage(const Outage &outage, const QDateTime &now);
    // Moves the start time on; the list calls it while the panel is shown.
    void showTime(const QDateTime &now);

    // The row's second line.
    QString detail() const;
    bool hovering() const { return m_hovering; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Outage m_outage;
    Copy m_copy;
    ElidedLabel *m_name;
    ElidedLabel *m_detail;
    QLabel *m_time;
    bool m_hovering = false;
};

} // namespace korvane::bar
