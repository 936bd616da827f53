#include "XEmbedTrayColours.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace korvane::platform {
namespace {

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

std::uint32_t internAtom(xcb_connection_t *connection, const QByteArray &name)
{
    const ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, std::uint16_t(name.size()), name.constData()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOfScreen(xcb_connection_t *connection, int screen)
{
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; roots.rem > 0 && screen > 0; --screen)
        xcb_screen_next(&roots);
    return roots.rem > 0 ? roots.data->root : xcb_window_t(XCB_WINDOW_NONE);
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

XEmbedTrayColours::XEmbedTrayColours(QObject *parent)
    : QObject(parent)
{
    // Only an application on X11 can sit in an XEmbed tray.
    if (!qGuiApp || !qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return;
    int screen = 0;
    m_connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(m_connection))
        return;
    m_root = rootOfScreen(m_connection, screen);
    m_selection = internAtom(m_connection, QStringLiteral("_NET_SYSTEM_TRAY_S%1").arg(screen).toLatin1());
    m_colours = internAtom(m_connection, QByteArrayLiteral("_NET_SYSTEM_TRAY_COLORS"));
    m_manager = internAtom(m_connection, QByteArrayLiteral("MANAGER"));
    // A new tray announces itself to the root window's structure listeners.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &rootEvents);
    auto *events = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(events, &QSocketNotifier::activated, this, &XEmbedTrayColours::readEvents);
    findTray();
    readEvents();
}

XEmbedTrayColours::~XEmbedTrayColours()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

void XEmbedTrayColours::findTray()
{
    // One round trip to the display each, as Qt itself does to find the tray.
    const ReplyPointer<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
    m_tray = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    if (m_tray != XCB_WINDOW_NONE) {
        const std::uint32_t trayEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, m_tray, XCB_CW_EVENT_MASK, &trayEvents);
    }
    readColours();
}

void XEmbedTrayColours::readColours()
{
    if (m_tray == XCB_WINDOW_NONE) {
        setIconColour(std::nullopt);
        return;
    }
    const ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, false, m_tray, m_colours, XCB_ATOM_CARDINAL, 0, 12),
        nullptr));
    setIconColour(reply ? normalColourFrom(*reply) : std::nullopt);
}

void XEmbedTrayColours::readEvents()
{
    // Waiting for a reply may have queued events without the socket showing anything more to read.
    while (const ReplyPointer<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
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
}

void XEmbedTrayColours::setIconColour(const std::optional<QColor> &colour)
{
    if (colour == m_iconColour)
        return;
    m_iconColour = colour;
    Q_EMIT changed();
}

} // namespace korvane::platform
