#include "KorvaneBar/PanelPlacement.h"

#include "Platform/TrayIcon.h"

#include <algorithm>

namespace korvane::bar {
namespace {

// The anchor may come from another program (a tray's point over D-Bus): its edges are bounded
// before any arithmetic, so none can overflow.
QRect bounded(const QRect &anchor)
{
    using platform::TrayIcon;
    return {QPoint(TrayIcon::bounded(anchor.left()), TrayIcon::bounded(anchor.top())),
            QPoint(TrayIcon::bounded(anchor.right()), TrayIcon::bounded(anchor.bottom()))};
}

} // namespace

QPoint panelPosition(const QRect &untrustedAnchor, const QSize &panel, const QRect &available)
{
    const QRect anchor = bounded(untrustedAnchor);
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
