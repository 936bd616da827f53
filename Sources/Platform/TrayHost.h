#pragma once

#include <QObject>

#include <memory>

namespace korvane::platform {

class TrayIcon;

// Tells when a tray is there to show an icon, and makes the icon of the kind that tray takes.
class TrayHost : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts watching; ready() follows once, possibly before this returns.
    virtual void watch() = 0;
    // After ready(): a new icon for the tray that is there, not shown yet.
    virtual std::unique_ptr<TrayIcon> makeIcon() = 0;

Q_SIGNALS:
    void ready();
};

} // namespace korvane::platform
