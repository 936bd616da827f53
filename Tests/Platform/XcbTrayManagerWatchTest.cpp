#include "Platform/XcbTrayManagerWatch.h"

#include "Support/Await.h"

#include <QProcess>

#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace korvane::platform;
using namespace korvane::testing;

namespace {

// An X server of the test's own, on the first free display.
class OwnXServer
{
public:
    OwnXServer()
    {
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("640x480x24")});
        if (waitUntil([this] { return m_server.canReadLine(); }))
            m_display = ":" + m_server.readLine().trimmed();
    }
    ~OwnXServer()
    {
        m_server.terminate();
        m_server.waitForFinished();
    }

    QByteArray display() const { return m_display; }

private:
    QProcess m_server;
    QByteArray m_display;
};

// A tray manager as a tray program is one: it owns the tray selection of screen 0 and tells the
// root window so with a MANAGER message.
class FakeTrayManager
{
public:
    explicit FakeTrayManager(const QByteArray &display)
        : m_connection(xcb_connect(display.constData(), nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
        xcb_set_selection_owner(m_connection, window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = screen->root;
        message.type = atom("MANAGER");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = selection;
        message.data.data32[2] = window;
        xcb_send_event(m_connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        sync();
    }
    ~FakeTrayManager() { xcb_disconnect(m_connection); }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(qstrlen(name)), name), nullptr);
        const xcb_atom_t found = reply->atom;
        std::free(reply);
        return found;
    }
    // Returns once the server has handled everything sent before.
    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t *m_connection;
};

} // namespace

TEST(XcbTrayManagerWatch, seesATrayThatRunsAndOneThatStartsLater)
{
    const OwnXServer server;
    ASSERT_FALSE(server.display().isEmpty());

    XcbTrayManagerWatch watch(server.display());
    int appeared = 0;
    QObject::connect(&watch, &XEmbedTrayWatch::appeared, [&appeared] { ++appeared; });
    EXPECT_FALSE(watch.present());

    const FakeTrayManager tray(server.display());
    EXPECT_TRUE(waitUntil([&appeared] { return appeared == 1; }));
    EXPECT_TRUE(watch.present());

    const XcbTrayManagerWatch later(server.display());
    EXPECT_TRUE(later.present()) << "a tray that already runs is seen at once";
}

TEST(XcbTrayManagerWatch, withoutADisplayThereIsNoTray)
{
    const XcbTrayManagerWatch watch(":4095");
    EXPECT_FALSE(watch.present());
}
