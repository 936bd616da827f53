#pragma once

#include "Platform/XEmbedTrayWatch.h"

#include <QByteArray>

#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

namespace korvane::platform {

// Follows the owner of the tray selection `_NET_SYSTEM_TRAY_S<screen>` of an X display, over a
// connection of its own, so it works whichever Qt platform runs. A tray that starts announces
// itself with a MANAGER message to the root window. Without a display it never sees a tray.
class XcbTrayManagerWatch final : public XEmbedTrayWatch
{
    Q_OBJECT

public:
    // The display as DISPLAY names it; empty means DISPLAY itself.
    explicit XcbTrayManagerWatch(const QByteArray &display = {}, QObject *parent = nullptr);
    ~XcbTrayManagerWatch() override;

    bool present() const override { return m_present; }

private:
    void readEvents();

    struct Disconnect
    {
        void operator()(xcb_connection_t *connection) const;
    };
    std::unique_ptr<xcb_connection_t, Disconnect> m_connection;
    std::unique_ptr<QSocketNotifier> m_events;
    quint32 m_selection = 0;
    quint32 m_manager = 0;
    bool m_present = false;
};

} // namespace korvane::platform
