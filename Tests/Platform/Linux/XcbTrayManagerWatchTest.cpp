#include "Platform/Linux/XcbTrayManagerWatch.h"

#include "Support/Await.h"
#include "Support/VirtualDisplay.h"

#include <QSignalSpy>

#include <array>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace korvane::platform;
using namespace korvane::testing;

namespace {

// An XEmbed tray manager as a tray program runs it, on a display connection of its own: it owns the
// tray selection of screen 0, tells the root window so with a MANAGER message, and may say which
// colour its icons should have.
class FakeTrayManager
{
public:
    explicit FakeTrayManager(const QByteArray &display)
        : m_connection(xcb_connect(display.constData(), nullptr))
        , m_screen(xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data)
    {}
    ~FakeTrayManager() { xcb_disconnect(m_connection); }
    FakeTrayManager(const FakeTrayManager &) = delete;
    FakeTrayManager &operator=(const FakeTrayManager &) = delete;

    void start()
    {
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t announcement{};
        announcement.response_type = XCB_CLIENT_MESSAGE;
        announcement.format = 32;
        announcement.window = m_screen->root;
        announcement.type = atom("MANAGER");
        announcement.data.data32[0] = XCB_CURRENT_TIME;
        announcement.data.data32[1] = selection;
        announcement.data.data32[2] = m_window;
        xcb_send_event(m_connection, false, m_screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&announcement));
        sync();
    }

    // 16-bit components, the normal icon colour first; the other three colours are grey here.
    void askFor(std::uint16_t red, std::uint16_t green, std::uint16_t blue)
    {
        const std::array<std::uint32_t, 12> colours{red,    green,  blue,   0x8000, 0x8000, 0x8000,
                                                    0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_SYSTEM_TRAY_COLORS"),
                            XCB_ATOM_CARDINAL, 32, std::uint32_t(colours.size()), colours.data());
        sync();
    }

    void stop()
    {
        xcb_destroy_window(m_connection, m_window);
        sync();
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, false, std::uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }
    // Returns once the server has handled everything sent before.
    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t *m_connection;
    xcb_screen_t *m_screen;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

class XcbTrayManagerWatchTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start"; }

    const VirtualDisplay display;
    FakeTrayManager tray{display.name()};
};

} // namespace

TEST_F(XcbTrayManagerWatchTest, seesATrayThatStartsLaterAndTheColourItAsksFor)
{
    XcbTrayManagerWatch watch(display.name());
    const QSignalSpy appeared(&watch, &XEmbedTrayWatch::appeared);
    EXPECT_FALSE(watch.present());

    tray.start();
    ASSERT_TRUE(waitUntil([&] { return appeared.size() == 1; }));
    EXPECT_TRUE(watch.present());
    EXPECT_EQ(watch.iconColour(), std::nullopt) << "a tray that does not say tells nothing";

    tray.askFor(0, 0, 0);
    EXPECT_TRUE(waitUntil([&] { return watch.iconColour() == QColor(Qt::black); }));
}

TEST_F(XcbTrayManagerWatchTest, aTrayThatRunsIsSeenAtOnceAndFollowedUntilItGoesAndComesBack)
{
    tray.start();
    tray.askFor(0xFFFF, 0xFFFF, 0xFFFF);
    XcbTrayManagerWatch watch(display.name());
    EXPECT_TRUE(watch.present());
    EXPECT_EQ(watch.iconColour(), QColor(Qt::white));

    const QSignalSpy changes(&watch, &XcbTrayManagerWatch::iconColourChanged);
    const QSignalSpy appeared(&watch, &XEmbedTrayWatch::appeared);
    tray.askFor(0x1000, 0x2000, 0x3000);
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 1; }));
    EXPECT_EQ(watch.iconColour(), QColor::fromRgba64(0x1000, 0x2000, 0x3000));

    tray.stop();
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 2; }));
    EXPECT_FALSE(watch.present());
    EXPECT_EQ(watch.iconColour(), std::nullopt);

    tray.start();
    EXPECT_TRUE(waitUntil([&] { return appeared.size() == 1; }));
}

TEST(XcbTrayManagerWatch, withoutADisplayThereIsNoTray)
{
    const XcbTrayManagerWatch watch(":4095");
    EXPECT_FALSE(watch.present());
    EXPECT_EQ(watch.iconColour(), std::nullopt);
}
