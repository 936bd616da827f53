#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace korvane::bar {

// Where the panel's top-left corner goes. The anchor is what the tray icon reported: its geometry
// (XEmbed), the 1×1 point of the click (StatusNotifierItem), or the cursor's point where the tray
// tells neither. The panel is centred horizontally on the anchor and opens below it; above it only
// when it does not fit below but does fit above (a tray at the bottom of the screen). The result is
// then moved inside the available geometry, right and bottom edges first, so that a panel larger
// than the screen keeps its top-left corner on it. The anchor's edges are bounded first, so any
// anchor is taken, even one at the ends of the range of int.
QPoint panelPosition(const QRect &anchor, const QSize &panel, const QRect &available);

} // namespace korvane::bar
