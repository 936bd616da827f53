#pragma once

#include <QColor>
#include <QObject>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace korvane::platform {

// The icon colour that the XEmbed tray of the X11 display asks its icons to use (the system tray's
// _NET_SYSTEM_TRAY_COLORS, which trays that draw their own panels write), followed as the tray
// changes it or another tray takes over. None outside X11, without a tray, or from a tray that does
// not say. It watches over a display connection of its own, so the event masks that Qt keeps on the
// same windows stay as they are.
class XEmbedTrayColours final : public QObject
{
    Q_OBJECT

public:
    explicit XEmbedTrayColours(QObject *parent = nullptr);
    ~XEmbedTrayColours() override;

    std::optional<QColor> iconColour() const { return m_iconColour; }

Q_SIGNALS:
    void changed();

private:
    void findTray();
    void readColours();
    void readEvents();
    void setIconColour(const std::optional<QColor> &colour);

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_selection = 0; // _NET_SYSTEM_TRAY_S<screen>
    std::uint32_t m_colours = 0;   // _NET_SYSTEM_TRAY_COLORS
    std::uint32_t m_manager = 0;   // MANAGER
    std::uint32_t m_tray = 0;
    std::optional<QColor> m_iconColour;
};

} // namespace korvane::platform
