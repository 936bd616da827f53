#include "OrbelImage.h"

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

QPixmap make(OrbelState state, qreal lid, const QColor &outline, int logicalSize, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(logicalSize, logicalSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    draw(painter, state, lid, QRectF(0, 0, logicalSize, logicalSize), outline);
    return pixmap;
}

QIcon icon(OrbelState state, qreal lid, const QColor &outline, qreal devicePixelRatio)
{
    QIcon result;
    for (const int size : iconSizes)
        result.addPixmap(make(state, lid, outline, size, devicePixelRatio));
    return result;
}

void draw(QPainter &painter, OrbelState state, qreal lid, const QRectF &in, const QColor &outline)
{
    // Strokes are squeezed along with everything else, so the pen is deliberately not cosmetic.
    const QTransform toDesign =
        QTransform::fromTranslate(0, -designSize / 2) *
        QTransform::fromScale(in.width() / designSize, lid * in.height() / designSize) *
        QTransform::fromTranslate(in.left(), in.center().y());
    painter.setTransform(toDesign, true);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(almond());

    painter.setPen(Qt::NoPen);
    painter.setBrush(irisColour(state));
    painter.drawEllipse(iris);
    painter.setBrush(Qt::white);
    painter.drawEllipse(glint);
}

} // namespace korvane::bar::OrbelImage
