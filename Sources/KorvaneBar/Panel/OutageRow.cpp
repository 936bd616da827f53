#include "Panel/OutageRow.h"

#include "Panel/ElidedLabel.h"
#include "Panel/Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

#include <chrono>

namespace korvane::bar {

OutageRow::OutageRow(const Outage &outage, const Copy &copy, const QDateTime &now, QWidget *parent)
    : QAbstractButton(parent)
    , m_outage(outage)
    , m_copy(copy)
    , m_name(new ElidedLabel(outage.objectName, Qt::ElideMiddle, this))
    , m_detail(new ElidedLabel(detail(), Qt::ElideRight, this))
    , m_time(style::makeLabel({}, style::captionFont(), style::Tone::alert, style::Wrap::none, this))
{
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(outage.objectName);

    m_name->setObjectName(QStringLiteral("name"));
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setFont(style::captionFont());
    style::setTone(*m_detail, style::Tone::secondary);
    m_time->setObjectName(QStringLiteral("time"));
    // The row is the button: its parts neither take clicks nor end the hover.
    for (QWidget *part :
         {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_detail), static_cast<QWidget *>(m_time)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(m_name);
    lines->addWidget(m_detail);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    row->addLayout(lines, 1);
    row->addSpacing(8);
    row->addWidget(m_time);
    showTime(now);
}

void OutageRow::setOutage(const Outage &outage, const QDateTime &now)
{
    m_outage = outage;
    m_name->setText(outage.objectName);
    m_detail->setText(detail());
    setAccessibleName(outage.objectName);
    showTime(now);
}

void OutageRow::showTime(const QDateTime &now)
{
    const std::chrono::seconds elapsed(m_outage.startedAt.secsTo(now));
    const QString text = m_copy.elapsed(elapsed);
    if (text != m_time->text())
        m_time->setText(text);
}

QString OutageRow::detail() const
{
    QString text = m_copy.type(m_outage.objectType);
    if (m_outage.acknowledgement)
        text += QStringLiteral(" · ") + m_copy.onIt(m_outage.acknowledgement->firstName);
    return text;
}

void OutageRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_hovering) {
        QColor highlight = palette().color(QPalette::WindowText);
        highlight.setAlphaF(0.08f);
        painter.fillRect(rect(), highlight);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void OutageRow::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void OutageRow::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace korvane::bar
