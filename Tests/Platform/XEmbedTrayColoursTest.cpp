#include "Platform/XEmbedTrayColours.h"

#include "Support/Await.h"

#include <QSignalSpy>

#include <array>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace korvane::platform;
using namespace korvane::testing;

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// An XEmbed tray manager as a panel runs it, on a display connection of its own: it owns the tray
// selection, announces itself to the root window and may say which colour its icons should have.
class FakeXEmbedTray
{
public:
    FakeXEmbedTray()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_screen(xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data)
    {}
    ~FakeXEmbedTray() { xcb_disconnect(m_connection); }

    void start()
    {
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t selection = atom(m_connection, "_NET_SYSTEM_TRAY_S0");
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t announcement{};
        announcement.response_type = XCB_CLIENT_MESSAGE;
        announcement.format = 32;
        announcement.window = m_screen->root;
        announcement.type = atom(m_connection, "MANAGER");
        announcement.data.data32[0] = XCB_CURRENT_TIME;
        announcement.data.data32[1] = selection;
        announcement.data.data32[2] = m_window;
        xcb_send_event(m_connection, false, m_screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&announcement));
        xcb_flush(m_connection);
    }

    // 16-bit components, the normal icon colour first; the other three colours are grey here.
    void askFor(std::uint16_t red, std::uint16_t green, std::uint16_t blue)
    {
        const std::array<std::uint32_t, 12> colours{red,    green,  blue,   0x8000, 0x8000, 0x8000,
                                                    0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window,
                            atom(m_connection, "_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL, 32,
                            std::uint32_t(colours.size()), colours.data());
        xcb_flush(m_connection);
    }

    void stop()
    {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t *m_connection;
    xcb_screen_t *m_screen;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

} // namespace

TEST(XEmbedTrayColours, readsTheColourATrayAsksForAndFollowsIt)
{
    FakeXEmbedTray tray;
    tray.start();
    tray.askFor(0xFFFF, 0xFFFF, 0xFFFF);
    const XEmbedTrayColours colours;
    EXPECT_EQ(colours.iconColour(), QColor(Qt::white));

    QSignalSpy changes(&colours, &XEmbedTrayColours::changed);
    tray.askFor(0x1000, 0x2000, 0x3000);
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 1; }));
    EXPECT_EQ(colours.iconColour(), QColor::fromRgba64(0x1000, 0x2000, 0x3000));

    tray.stop();
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 2; }));
    EXPECT_EQ(colours.iconColour(), std::nullopt);
}

TEST(XEmbedTrayColours, aTrayThatStartsLaterIsHeard)
{
    const XEmbedTrayColours colours;
    EXPECT_EQ(colours.iconColour(), std::nullopt) << "no tray yet";
    QSignalSpy changes(&colours, &XEmbedTrayColours::changed);

    FakeXEmbedTray tray;
    tray.start();
    tray.askFor(0, 0, 0);

    ASSERT_TRUE(waitUntil([&] { return colours.iconColour() == QColor(Qt::black); }));
}

TEST(XEmbedTrayColours, aTrayThatDoesNotSayTellsNothing)
{
    FakeXEmbedTray tray;
    tray.start();
    const XEmbedTrayColours colours;
    EXPECT_EQ(colours.iconColour(), std::nullopt);
}
