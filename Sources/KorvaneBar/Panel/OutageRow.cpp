#include "KorvaneBar/Panel/OutageRow.h"

#include "KorvaneBar/Panel/Style.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <chrono>

namespace korvane::bar {

OutageRow::OutageRow(const Outage &outage, const Copy &copy, const QDateTime &now)
    : m_outage(outage)
    , m_copy(copy)
    , m_time(copy.elapsed(std::chrono::seconds(outage.startedAt.secsTo(now))))
{}

QString OutageRow::detail(const Outage &outage, const Copy &copy)
{
    QString text = copy.type(outage.objectType);
    if (outage.acknowledgement)
        text += QStringLiteral(" · ") + copy.onIt(outage.acknowledgement->firstName);
    return text;
}

OutageRow::Layout OutageRow::layout(const QRect &row) const
{
    const QFontMetrics name(QApplication::font());
    const QFontMetrics caption(style::captionFont());
    const int pairTop = row.top() + (row.height() - (name.height() + lineSpacing + caption.height())) / 2;
    const int timeWidth = style::textWidth(style::captionFont(), m_time);
    const int timeLeft = row.right() + 1 - padding - timeWidth;
    const int textWidth = std::max(timeLeft - gap - (row.left() + padding), 0);
    return Layout{
        .name = QRect(row.left() + padding, pairTop, textWidth, name.height()),
        .detail =
            QRect(row.left() + padding, pairTop + name.height() + lineSpacing, textWidth, caption.height()),
        .time =
            QRect(timeLeft, row.top() + (row.height() - caption.height()) / 2, timeWidth, caption.height()),
    };
}

OutageRow::Texts OutageRow::texts(const QRect &row) const
{
    return textsIn(layout(row));
}

OutageRow::Texts OutageRow::textsIn(const Layout &places) const
{
    return Texts{
        .name = QFontMetrics(QApplication::font())
                    .elidedText(m_outage.objectName, Qt::ElideMiddle, places.name.width()),
        .detail = QFontMetrics(style::captionFont())
                      .elidedText(detail(m_outage, m_copy), Qt::ElideRight, places.detail.width()),
        .time = m_time,
    };
}

void OutageRow::paint(QPainter &painter, const QRect &row, const QPalette &palette, bool hovering) const
{
    if (hovering) {
        QColor highlight = palette.color(QPalette::WindowText);
        highlight.setAlphaF(0.08f);
        painter.fillRect(row, highlight);
    }
    const Layout places = layout(row);
    const Texts shown = textsIn(places);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter.setFont(QApplication::font());
    painter.setPen(palette.color(QPalette::WindowText));
    painter.drawText(places.name, flags, shown.name);
    painter.setFont(style::captionFont());
    painter.setPen(palette.color(QPalette::PlaceholderText));
    painter.drawText(places.detail, flags, shown.detail);
    painter.setPen(style::alertColor());
    painter.drawText(places.time, flags, shown.time);
}

} // namespace korvane::bar
