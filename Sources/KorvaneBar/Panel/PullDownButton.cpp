#include "Panel/PullDownButton.h"

#include <QMenu>
#include <QPainter>
#include <QStyleOption>

namespace korvane::bar {

PullDownButton::PullDownButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_menu(new QMenu(this))
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &PullDownButton::openMenu);
}

void PullDownButton::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

int PullDownButton::arrowSize() const
{
    return fontMetrics().height() / 2;
}

QSize PullDownButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(m_title) + 4 + arrowSize() + 2, metrics.height() + 4};
}

void PullDownButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect textRect = rect().adjusted(1, 0, -(arrowSize() + 5), 0);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);

    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = QRect(width() - arrowSize() - 2, (height() - arrowSize()) / 2, arrowSize(), arrowSize());
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void PullDownButton::openMenu()
{
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

} // namespace korvane::bar
