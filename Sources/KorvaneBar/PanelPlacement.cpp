#include "KorvaneBar/PanelPlacement.h"

#include <algorithm>

namespace korvane::bar {

QPoint panelPosition(const QRect &anchor, const QSize &panel, const QRect &available)
{
    const int below = anchor.bottom() + 1;
    const int above = anchor.top() - panel.height();
    const bool fitsBelow = below + panel.height() - 1 <= available.bottom();
    const bool fitsAbove = above >= available.top();
    const int y = fitsBelow || !fitsAbove ? below : above;
    const int x = anchor.center().x() - panel.width() / 2;
    // The far edges first, so that a panel larger than the screen keeps its top-left corner on it.
    return {std::max(std::min(x, available.right() - panel.width() + 1), available.left()),
            std::max(std::min(y, available.bottom() - panel.height() + 1), available.top())};
}

} // namespace korvane::bar
