#pragma once

#include <QObject>

namespace korvane::platform {

// Whether an X11 tray (an XEmbed tray manager) runs on the display, and when one starts.
class XEmbedTrayWatch : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool present() const = 0;

Q_SIGNALS:
    void appeared();
};

} // namespace korvane::platform
