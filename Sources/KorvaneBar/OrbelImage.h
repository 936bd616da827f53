#pragma once

#include "Orbel.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QStringView>

class QPainter;

// The status icon: an almond-shaped outline around an iris in the state's colour, with a white glint.
// The opening factor `lid` (1 fully open) squeezes the whole drawing vertically about its centre line.
namespace korvane::bar::OrbelImage {

// The tray icon's tooltip and accessible name, the same in every state and language.
inline constexpr QStringView accessibleDescription = u"Korvane";

// A square image of the given logical size, rendered for the device pixel ratio so it stays sharp.
// The outline colour is the palette's window-text colour, so it follows light and dark panels.
QPixmap make(OrbelState state, qreal lid, const QColor &outline, int logicalSize = 22,
             qreal devicePixelRatio = 1.0);

// Real 22, 32, 48 and 64 px images: the StatusNotifierItem host does not scale them.
QIcon icon(OrbelState state, qreal lid, const QColor &outline, qreal devicePixelRatio = 1.0);

// Draws into the rectangle. The painter keeps the transform, pen and brush set here: its owner saves
// and restores its state when it needs to.
void draw(QPainter &painter, OrbelState state, qreal lid, const QRectF &in, const QColor &outline);

} // namespace korvane::bar::OrbelImage
