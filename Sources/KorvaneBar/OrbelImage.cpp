#include "KorvaneBar/OrbelImage.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <array>

namespace korvane::bar::OrbelImage {

namespace {

// The drawing is designed in a 24 × 24 square with y pointing down, centred on (12, 12).
constexpr qreal designSize = 24;
constexpr qreal outlineWidth = 1.7;
// Along each side of the stroke: enough to trace the eye on a bar of the stroke's own tone.
constexpr qreal edgeWidth = 0.6;
constexpr QRectF iris{8.6, 8.6, 6.8, 6.8};
constexpr QRectF glint{12.3, 10.1, 1.6, 1.6};
constexpr std::array<int, 4> iconSizes{22, 32, 48, 64};

QPainterPath almond()
{
    QPainterPath path({2, 12});
    path.cubicTo({2, 12}, {5.5, 5.5}, {12, 5.5});
    path.cubicTo({18.5, 5.5}, {22, 12}, {22, 12});
    path.cubicTo({22, 12}, {18.5, 18.5}, {12, 18.5});
    path.cubicTo({5.5, 18.5}, {2, 12}, {2, 12});
    path.closeSubpath();
    return path;
}

QColor irisColour(OrbelState state)
{
    return QColor(QRgb(pupilHex(state)));
}

} // namespace

Outline outlineFor(platform::BarTone bar)
{
    const QColor light(0xF2, 0xF2, 0xF2);
    const QColor dark(0x1A, 0x1A, 0x1A);
    // Nearly 4:1 against a white bar and against a black one alike; the edge in the same grey makes
    // one stroke as wide as a known tone's stroke with its edges.
    const QColor grey(0x78, 0x78, 0x78);
    switch (bar) {
    case platform::BarTone::light:
        return {.stroke = dark, .edge = light};
    case platform::BarTone::dark:
        return {.stroke = light, .edge = dark};
    case platform::BarTone::unknown:
        break;
    }
    return {.stroke = grey, .edge = grey};
}

QPixmap make(OrbelState state, qreal lid, platform::BarTone bar, int logicalSize, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(logicalSize, logicalSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    draw(painter, state, lid, QRectF(0, 0, logicalSize, logicalSize), outlineFor(bar));
    return pixmap;
}

QIcon icon(OrbelState state, qreal lid, platform::BarTone bar, qreal devicePixelRatio)
{
    QIcon result;
    for (const int size : iconSizes)
        result.addPixmap(make(state, lid, bar, size, devicePixelRatio));
    return result;
}

void draw(QPainter &painter, OrbelState state, qreal lid, const QRectF &in, const Outline &outline)
{
    // Strokes are squeezed along with everything else, so the pen is deliberately not cosmetic.
    const QTransform toDesign =
        QTransform::fromTranslate(0, -designSize / 2) *
        QTransform::fromScale(in.width() / designSize, lid * in.height() / designSize) *
        QTransform::fromTranslate(in.left(), in.center().y());
    painter.setTransform(toDesign, true);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(outline.edge, outlineWidth + 2 * edgeWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.drawPath(almond());
    painter.setPen(QPen(outline.stroke, outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.drawPath(almond());

    painter.setPen(Qt::NoPen);
    painter.setBrush(irisColour(state));
    painter.drawEllipse(iris);
    painter.setBrush(Qt::white);
    painter.drawEllipse(glint);
}

} // namespace korvane::bar::OrbelImage
