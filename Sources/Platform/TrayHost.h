#pragma once

#include <QObject>

namespace korvane::platform {

// Tells when a tray icon may be made. Qt chooses between a StatusNotifierItem and an XEmbed icon
// once per process, when the first icon is made, so the icon must wait until that choice is right.
class TrayHost : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts watching; ready() follows once, possibly before this returns.
    virtual void watch() = 0;

Q_SIGNALS:
    void ready();
};

} // namespace korvane::platform
