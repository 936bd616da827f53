#pragma once

#include "KorvaneCore/Orbel.h"
#include "Platform/DesktopAppearance.h"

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

// The outline's colours: its stroke, and a thin edge in the other tone along both sides of the
// stroke, which keeps the eye readable on a bar of the tone it was not drawn for.
struct Outline
{
    QColor stroke;
    QColor edge;

    friend bool operator==(const Outline &, const Outline &) = default;
};

// Light on a dark bar, dark on a light one. On a bar of unknown tone, a grey that reads on light and
// dark bars alike, at 3:1 or better.
Outline outlineFor(platform::BarTone bar);

// A square image of the given logical size for the bar the icon sits on, rendered for the device
// pixel ratio so it stays sharp.
QPixmap make(OrbelState state, qreal lid, platform::BarTone bar, int logicalSize = 22,
             qreal devicePixelRatio = 1.0);

// Real 22, 32, 48 and 64 px images: the StatusNotifierItem host does not scale them.
QIcon icon(OrbelState state, qreal lid, platform::BarTone bar, qreal devicePixelRatio = 1.0);

// Draws into the rectangle. The painter keeps the transform, pen and brush set here: its owner saves
// and restores its state when it needs to.
void draw(QPainter &painter, OrbelState state, qreal lid, const QRectF &in, const Outline &outline);

} // namespace korvane::bar::OrbelImage
