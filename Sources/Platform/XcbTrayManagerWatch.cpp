#include "Platform/XcbTrayManagerWatch.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <xcb/xcb.h>

namespace korvane::platform {
namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const QByteArray &name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, quint16(name.size()), name.constData());
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_screen_t *screenNumbered(xcb_connection_t *connection, int number)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; screens.rem; --number, xcb_screen_next(&screens))
        if (number == 0)
            return screens.data;
    return nullptr;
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
    if (xcb_connection_has_error(m_connection.get())) {
        m_connection.reset();
        return;
    }
    const xcb_screen_t *screen = screenNumbered(m_connection.get(), screenNumber);
    if (!screen) {
        m_connection.reset();
        return;
    }
    // A few round trips to the display at start, as every X client makes.
    m_selection = internAtom(m_connection.get(), "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber));
    m_manager = internAtom(m_connection.get(), "MANAGER");
    // Listen before asking, so that a tray starting in between is not missed.
    const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection.get(), screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        m_connection.get(), xcb_get_selection_owner(m_connection.get(), m_selection), nullptr);
    m_present = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    if (m_present) {
        m_connection.reset(); // nothing more to learn
        return;
    }
    m_events =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection.get()), QSocketNotifier::Read);
    connect(m_events.get(), &QSocketNotifier::activated, this, &XcbTrayManagerWatch::readEvents);
    readEvents(); // events that arrived with the replies
}

XcbTrayManagerWatch::~XcbTrayManagerWatch() = default;

void XcbTrayManagerWatch::readEvents()
{
    bool appearedNow = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection.get())) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            appearedNow |= message->type == m_manager && message->data.data32[1] == m_selection;
        }
        std::free(event);
    }
    const bool broken = xcb_connection_has_error(m_connection.get());
    if (!appearedNow && !broken)
        return;
    // Nothing more to learn: a tray that goes and comes back is Qt's tray icon's business.
    m_events->setEnabled(false);
    m_connection.reset();
    if (!appearedNow)
        return;
    m_present = true;
    Q_EMIT appeared();
}

} // namespace korvane::platform
