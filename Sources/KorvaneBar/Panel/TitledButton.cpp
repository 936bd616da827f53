#include "KorvaneBar/Panel/TitledButton.h"

#include "KorvaneBar/Panel/Style.h"

namespace korvane::bar {

TitledButton::TitledButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void TitledButton::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    style::tellWholeTextWhenElided(*this, m_title, shownTitle());
    updateGeometry();
    update();
}

QString TitledButton::shownTitle() const
{
    return style::elided(font(), m_title, titleRect().width());
}

QRect TitledButton::titleRect() const
{
    return rect().marginsRemoved(titleMargins());
}

QSize TitledButton::sizeHint() const
{
    return sizeAround(m_title);
}

QSize TitledButton::minimumSizeHint() const
{
    return sizeAround(QString(QChar(0x2026)));
}

QSize TitledButton::sizeAround(const QString &text) const
{
    const QMargins margins = titleMargins();
    return {style::textWidth(font(), text) + margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

void TitledButton::resizeEvent(QResizeEvent *event)
{
    style::tellWholeTextWhenElided(*this, m_title, shownTitle());
    QAbstractButton::resizeEvent(event);
}

} // namespace korvane::bar
