#include "Platform/Linux/XcbTrayManagerWatch.h"

#include <QSocketNotifier>

#include <array>
#include <cstdlib>
#include <xcb/xcb.h>

namespace korvane::platform {
namespace {

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

xcb_screen_t *screenNumbered(xcb_connection_t *connection, int number)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; screens.rem; --number, xcb_screen_next(&screens))
        if (number == 0)
            return screens.data;
    return nullptr;
}

// The atoms of these names, asked for at once: one round trip to the display.
template <std::size_t count>
std::array<xcb_atom_t, count> internAtoms(xcb_connection_t *connection,
                                          const std::array<QByteArray, count> &names)
{
    std::array<xcb_intern_atom_cookie_t, count> cookies{};
    for (std::size_t index = 0; index < count; ++index)
        cookies[index] =
            xcb_intern_atom(connection, false, std::uint16_t(names[index].size()), names[index].constData());
    std::array<xcb_atom_t, count> atoms{};
    for (std::size_t index = 0; index < count; ++index) {
        const ReplyPointer<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, cookies[index], nullptr));
        atoms[index] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return atoms;
}

// Twelve 16-bit components: the normal icon colour first, then those for errors, warnings and
// success, which an icon that shows its state in its own colours does not need.
std::optional<QColor> normalColourFrom(const xcb_get_property_reply_t &reply)
{
    if (reply.type != XCB_ATOM_CARDINAL || reply.format != 32 || reply.value_len != 12)
        return std::nullopt;
    const auto *components = static_cast<const std::uint32_t *>(
        xcb_get_property_value(const_cast<xcb_get_property_reply_t *>(&reply)));
    return QColor::fromRgba64(std::uint16_t(components[0]), std::uint16_t(components[1]),
                              std::uint16_t(components[2]));
}

} // namespace

void XcbTrayManagerWatch::Disconnect::operator()(xcb_connection_t *connection) const
{
    xcb_disconnect(connection);
}

XcbTrayManagerWatch::XcbTrayManagerWatch(const QByteArray &display, QObject *parent)
    : XEmbedTrayWatch(parent)
{
    int screenNumber = 0;
    m_connection.reset(xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber));
    const xcb_screen_t *screen = xcb_connection_has_error(m_connection.get())
                                     ? nullptr
                                     : screenNumbered(m_connection.get(), screenNumber);
    if (!screen) {
        m_connection.reset();
        return;
    }
    const auto [selection, colours, manager] =
        internAtoms<3>(m_connection.get(), {"_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber),
                                            "_NET_SYSTEM_TRAY_COLORS", "MANAGER"});
    m_selection = selection;
    m_colours = colours;
    m_manager = manager;
    // Listen before asking, so that a tray starting in between is not missed.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection.get(), screen->root, XCB_CW_EVENT_MASK, &rootEvents);
    m_events =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection.get()), QSocketNotifier::Read);
    connect(m_events.get(), &QSocketNotifier::activated, this, &XcbTrayManagerWatch::readEvents);
    findTray();
    readEvents(); // events that arrived with the replies
}

XcbTrayManagerWatch::~XcbTrayManagerWatch() = default;

void XcbTrayManagerWatch::findTray()
{
    xcb_connection_t *connection = m_connection.get();
    const bool wasPresent = present();
    // The server holds still while the owner is found and watched, so it cannot go unseen in between.
    xcb_grab_server(connection);
    const ReplyPointer<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_selection), nullptr));
    m_tray = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    if (m_tray != XCB_WINDOW_NONE) {
        const std::uint32_t trayEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, m_tray, XCB_CW_EVENT_MASK, &trayEvents);
    }
    xcb_ungrab_server(connection);
    xcb_flush(connection); // at once: the whole display waits while it is held
    readColours();
    if (!wasPresent && present())
        Q_EMIT appeared();
}

void XcbTrayManagerWatch::readColours()
{
    if (m_tray == XCB_WINDOW_NONE) {
        setIconColour(std::nullopt);
        return;
    }
    xcb_connection_t *connection = m_connection.get();
    const ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, m_tray, m_colours, XCB_ATOM_CARDINAL, 0, 12),
        nullptr));
    setIconColour(reply ? normalColourFrom(*reply) : std::nullopt);
}

void XcbTrayManagerWatch::readEvents()
{
    // Waiting for a reply may have queued events without the socket showing anything more to read.
    while (const ReplyPointer<xcb_generic_event_t> event{xcb_poll_for_event(m_connection.get())}) {
        switch (event->response_type & ~0x80) {
        case XCB_CLIENT_MESSAGE: {
            const auto *announcement = reinterpret_cast<const xcb_client_message_event_t *>(event.get());
            if (announcement->type == m_manager && announcement->data.data32[1] == m_selection)
                findTray();
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
            if (m_tray != XCB_WINDOW_NONE && property->window == m_tray && property->atom == m_colours)
                readColours();
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (m_tray != XCB_WINDOW_NONE &&
                reinterpret_cast<const xcb_destroy_notify_event_t *>(event.get())->window == m_tray) {
                m_tray = XCB_WINDOW_NONE;
                readColours();
            }
            break;
        default:
            break;
        }
    }
    if (xcb_connection_has_error(m_connection.get())) {
        // The display is gone, and every tray on it.
        m_events->setEnabled(false);
        m_tray = XCB_WINDOW_NONE;
        setIconColour(std::nullopt);
    }
}

void XcbTrayManagerWatch::setIconColour(const std::optional<QColor> &colour)
{
    if (colour == m_iconColour)
        return;
    m_iconColour = colour;
    Q_EMIT iconColourChanged();
}

} // namespace korvane::platform
