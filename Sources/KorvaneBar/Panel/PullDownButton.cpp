#include "KorvaneBar/Panel/PullDownButton.h"

#include "KorvaneBar/Panel/Style.h"

#include <QMenu>
#include <QPainter>
#include <QStyleOption>

namespace korvane::bar {

PullDownButton::PullDownButton(QWidget *parent)
    : TitledButton(parent)
    , m_menu(new QMenu(this))
{
    connect(this, &QAbstractButton::clicked, this, &PullDownButton::openMenu);
}

QMargins PullDownButton::titleMargins() const
{
    // The arrow, two pixels from the right edge, and three between it and the title.
    return {1, 2, arrowSize() + 5, 2};
}

int PullDownButton::arrowSize() const
{
    return fontMetrics().height() / 2;
}

void PullDownButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownTitle());

    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = QRect(width() - arrowSize() - 2, (height() - arrowSize()) / 2, arrowSize(), arrowSize());
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
    style::drawFocusFrame(painter, *this);
}

void PullDownButton::openMenu()
{
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

} // namespace korvane::bar
