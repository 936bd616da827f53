#pragma once

#include <QColor>
#include <QObject>

#include <optional>

namespace korvane::platform {

// The tone of the bar (panel) that holds the tray icon.
enum class BarTone { unknown, light, dark };

// What the desktop tells of its looks: the tone of the bar that holds the tray icon, and the accent
// colour the user chose. Either may be unknown, and either may change while the application runs.
class DesktopAppearance : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual BarTone barTone() const = 0;
    virtual std::optional<QColor> accentColor() const = 0;

Q_SIGNALS:
    void changed();
};

} // namespace korvane::platform
