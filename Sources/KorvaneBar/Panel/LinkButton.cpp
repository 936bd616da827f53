#include "KorvaneBar/Panel/LinkButton.h"

#include "KorvaneBar/Panel/Style.h"

#include <QPainter>

namespace korvane::bar {

LinkButton::LinkButton(const QString &title, QWidget *parent)
    : TitledButton(parent)
{
    setTitle(title);
    setCursor(Qt::PointingHandCursor);
}

QMargins LinkButton::titleMargins() const
{
    return {0, 1, 2, 1};
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont font = this->font();
    font.setUnderline(m_hovering || isDown());
    painter.setFont(font);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Link));
    painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownTitle());
    style::drawFocusFrame(painter, *this);
}

void LinkButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    TitledButton::enterEvent(event);
}

void LinkButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    TitledButton::leaveEvent(event);
}

} // namespace korvane::bar
