#include "KorvaneBar/Panel/PullDownButton.h"

#include "KorvaneBar/Panel/Style.h"

#include <QMenu>
#include <QPainter>
#include <QStyleOption>

namespace korvane::bar {

PullDownButton::PullDownButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_menu(new QMenu(this))
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &PullDownButton::openMenu);
}

void PullDownButton::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    style::tellWholeTextWhenElided(*this, m_title, shownTitle());
    updateGeometry();
    update();
}

QString PullDownButton::shownTitle() const
{
    return style::elided(font(), m_title, titleRect().width());
}

QRect PullDownButton::titleRect() const
{
    return rect().adjusted(1, 0, -(arrowSize() + 5), 0);
}

int PullDownButton::arrowSize() const
{
    return fontMetrics().height() / 2;
}

QSize PullDownButton::sizeHint() const
{
    return {style::textWidth(font(), m_title) + 4 + arrowSize() + 2, fontMetrics().height() + 4};
}

QSize PullDownButton::minimumSizeHint() const
{
    return {style::textWidth(font(), QString(QChar(0x2026))) + 4 + arrowSize() + 2,
            fontMetrics().height() + 4};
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

void PullDownButton::resizeEvent(QResizeEvent *event)
{
    style::tellWholeTextWhenElided(*this, m_title, shownTitle());
    QAbstractButton::resizeEvent(event);
}

void PullDownButton::openMenu()
{
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

} // namespace korvane::bar
