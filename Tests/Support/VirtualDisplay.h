#pragma once

#include <QProcess>
#include <QString>

namespace korvane::testing {

// An X server of the test's own (Xvfb, on the first free display), for what only X11 offers. It
// works before the application object exists, so a test's main can point Qt at it; it ends with
// this object.
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // ":N", for DISPLAY.
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

} // namespace korvane::testing
