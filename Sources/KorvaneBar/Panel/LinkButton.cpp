#include "KorvaneBar/Panel/LinkButton.h"

#include "KorvaneBar/Panel/Style.h"

#include <QPainter>

namespace korvane::bar {

LinkButton::LinkButton(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , m_title(title)
{
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString LinkButton::shownTitle() const
{
    return style::elided(font(), m_title, width() - 2);
}

QSize LinkButton::sizeHint() const
{
    return {style::textWidth(font(), m_title) + 2, fontMetrics().height() + 2};
}

QSize LinkButton::minimumSizeHint() const
{
    return {style::textWidth(font(), QString(QChar(0x2026))) + 2, fontMetrics().height() + 2};
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont font = this->font();
    font.setUnderline(m_hovering || isDown());
    painter.setFont(font);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Link));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownTitle());
    style::drawFocusFrame(painter, *this);
}

void LinkButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void LinkButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void LinkButton::resizeEvent(QResizeEvent *event)
{
    style::tellWholeTextWhenElided(*this, m_title, shownTitle());
    QAbstractButton::resizeEvent(event);
}

} // namespace korvane::bar
