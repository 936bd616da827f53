#pragma once

#include <QProcess>
#include <QString>

namespace korvane::testing {

// An X server of the test's own (Xvfb, on the first free display), for what only X11 offers. It
// ends with this object.
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // ":N", as DISPLAY names it, once the server accepts clients; empty when it did not start.
    QByteArray name() const { return m_name; }

private:
    QProcess m_server;
    QByteArray m_name;
};

} // namespace korvane::testing
