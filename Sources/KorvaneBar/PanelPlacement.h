#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace korvane::bar {

// Where the panel's top-left corner goes. The anchor is the tray icon's geometry, or, when the tray
// host tells none (StatusNotifierItem), the cursor position as a 1×1 rectangle. The panel opens
// centred under the anchor, above it when there is no room below (a tray at the bottom of the
// screen), and is moved inside the screen's available geometry. Any anchor is taken, even one at the
// ends of the range of int.
QPoint panelPosition(const QRect &anchor, const QSize &panel, const QRect &available);

} // namespace korvane::bar
