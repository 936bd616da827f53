#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

#include <algorithm>

namespace korvane::platform {

// The application's icon in the desktop's tray, whichever kind of tray shows it.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // How far from the origin an anchor's edges may lie, each way: far beyond any screen, and far
    // enough inside the range of int that placing a panel at the anchor cannot overflow.
    static constexpr int coordinateLimit = 1 << 24;
    static constexpr int bounded(int coordinate)
    {
        return std::clamp(coordinate, -coordinateLimit, coordinateLimit);
    }

    // Images of the sizes the tray may show (22, 32, 48 and 64 px); a tray that does not scale
    // takes the one that fits.
    virtual void setIcon(const QIcon &icon) = 0;
    virtual QIcon icon() const = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual QString toolTip() const = 0;
    // Puts the icon into the tray; before this the tray does not know it.
    virtual void show() = 0;

Q_SIGNALS:
    // A click on the icon. The anchor is where the tray says it was, in screen coordinates: the
    // click's point as a 1×1 rectangle, or the icon's geometry, within coordinateLimit. Empty when
    // the tray tells neither.
    void activated(const QRect &anchor);
};

} // namespace korvane::platform
