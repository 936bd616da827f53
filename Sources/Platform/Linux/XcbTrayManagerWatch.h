#pragma once

#include "Platform/Linux/XEmbedTrayWatch.h"

#include <QByteArray>
#include <QColor>

#include <cstdint>
#include <memory>
#include <optional>

class QSocketNotifier;
struct xcb_connection_t;

namespace korvane::platform {

// Follows the XEmbed tray manager of an X display, the owner of the selection
// `_NET_SYSTEM_TRAY_S<screen>`: whether one runs, and the icon colour it asks its icons to use
// (`_NET_SYSTEM_TRAY_COLORS`, which trays that draw their own panels write). A tray that starts
// announces itself with a MANAGER message to the root window. It keeps a display connection of its
// own, so it works whichever Qt platform runs and the event masks that Qt sets on the same windows
// stay as they are. Without a display it never sees a tray.
class XcbTrayManagerWatch final : public XEmbedTrayWatch
{
    Q_OBJECT

public:
    // The display as DISPLAY names it; empty means DISPLAY itself.
    explicit XcbTrayManagerWatch(const QByteArray &display = {}, QObject *parent = nullptr);
    ~XcbTrayManagerWatch() override;

    bool present() const override { return m_tray != 0; }
    // The normal icon colour the tray asks for; none without a tray, or from a tray that does not say.
    std::optional<QColor> iconColour() const { return m_iconColour; }

Q_SIGNALS:
    void iconColourChanged();

private:
    void findTray();
    void readColours();
    void readEvents();
    void setIconColour(const std::optional<QColor> &colour);

    struct Disconnect
    {
        void operator()(xcb_connection_t *connection) const;
    };
    std::unique_ptr<xcb_connection_t, Disconnect> m_connection;
    std::unique_ptr<QSocketNotifier> m_events;
    std::uint32_t m_selection = 0; // _NET_SYSTEM_TRAY_S<screen>
    std::uint32_t m_colours = 0;   // _NET_SYSTEM_TRAY_COLORS
    std::uint32_t m_manager = 0;   // MANAGER
    std::uint32_t m_tray = 0;      // the selection's owner, while there is one
    std::optional<QColor> m_iconColour;
};

} // namespace korvane::platform
