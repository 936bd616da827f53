#pragma once

#include "KorvaneCore/API/Records.h"
#include "KorvaneCore/Copy.h"

#include <QDateTime>
#include <QRect>
#include <QString>

class QFontMetrics;
class QPainter;
class QPalette;

namespace korvane::bar {

// One open outage in the status list, drawn rather than built of widgets, so that a list of thousands
// costs only the rows in sight: the object's name over its kind (and who is on it), the two lines 2
// pixels apart and centred in the 46-pixel row, and the time since the outage began at the trailing
// edge, centred too; the whole row highlighted while the pointer is over it.
class OutageRow
{
public:
    static constexpr int rowHeight = 46;
    static constexpr int padding = 12;
    static constexpr int lineSpacing = 2;
    // Between the texts and the time, at the least.
    static constexpr int gap = 16;

    // Where the three texts go in a row.
    struct Layout
    {
        QRect name;
        QRect detail;
        QRect time;
    };

    // What a row shows, the name and detail shortened to their places.
    struct Texts
    {
        QString name;
        QString detail;
        QString time;
    };

    OutageRow(const Outage &outage, const Copy &copy, const QDateTime &now);

    // The row's second line.
    static QString detail(const Outage &outage, const Copy &copy);

    Layout layout(const QRect &row) const;
    Texts texts(const QRect &row) const;
    void paint(QPainter &painter, const QRect &row, const QPalette &palette, bool hovering) const;

private:
    Texts textsIn(const Layout &places) const;

    Outage m_outage;
    Copy m_copy;
    QString m_time;
};

} // namespace korvane::bar
