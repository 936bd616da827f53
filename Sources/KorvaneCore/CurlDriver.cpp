#include "KorvaneCore/CurlDriver.h"

#include "KorvaneCore/HttpReply.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <mutex>

namespace korvane {
namespace {

// Deleted once the event loop is back: a notifier may be removed inside its own signal.
void retire(std::unique_ptr<QSocketNotifier> &notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier.release()->deleteLater();
}

} // namespace

CurlDriver &CurlDriver::instance()
{
    static QPointer<CurlDriver> driver;
    if (!driver)
        driver = new CurlDriver(QCoreApplication::instance());
    return *driver;
}

CurlDriver::CurlDriver(QObject *parent)
    : QObject(parent)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlDriver::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlDriver::onTimeout);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlDriver::~CurlDriver()
{
    curl_multi_cleanup(m_multi);
}

void CurlDriver::add(CURL *easy, HttpReply &reply)
{
    m_transfers.insert_or_assign(easy, QPointer<HttpReply>(&reply));
    curl_multi_add_handle(m_multi, easy);
}

void CurlDriver::remove(CURL *easy)
{
    m_transfers.erase(easy);
    curl_multi_remove_handle(m_multi, easy);
}

int CurlDriver::onSocket(CURL *, curl_socket_t socket, int what, void *driver, void *)
{
    static_cast<CurlDriver *>(driver)->watch(socket, what);
    return 0;
}

int CurlDriver::onTimeout(CURLM *, long milliseconds, void *driver)
{
    auto &self = *static_cast<CurlDriver *>(driver);
    if (milliseconds < 0)
        self.m_timeout.stop();
    else
        self.m_timeout.start(int(milliseconds));
    return 0;
}

void CurlDriver::watch(curl_socket_t socket, int what)
{
    Watch &watch = m_watches[socket];
    const auto notice = [this, socket](std::unique_ptr<QSocketNotifier> &notifier, QSocketNotifier::Type type,
                                       bool wanted, int event) {
        if (!wanted) {
            retire(notifier);
            return;
        }
        if (notifier)
            return;
        notifier = std::make_unique<QSocketNotifier>(socket, type);
        connect(notifier.get(), &QSocketNotifier::activated, this,
                [this, socket, event] { act(socket, event); });
    };
    const bool reading = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool writing = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    notice(watch.read, QSocketNotifier::Read, reading, CURL_CSELECT_IN);
    notice(watch.write, QSocketNotifier::Write, writing, CURL_CSELECT_OUT);
    if (what == CURL_POLL_REMOVE)
        m_watches.erase(socket);
}

void CurlDriver::act(curl_socket_t socket, int events)
{
    int running = 0;
    curl_multi_socket_action(m_multi, socket, events, &running);
    deliver();
}

void CurlDriver::deliver()
{
    QList<std::pair<QPointer<HttpReply>, CURLcode>> ended;
    QList<QPointer<HttpReply>> active;
    for (const auto &[easy, reply] : m_transfers)
        active.append(reply);
    int queued = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        HttpReply *reply = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &reply);
        ended.append({reply, message->data.result});
    }
    for (const QPointer<HttpReply> &reply : std::as_const(active)) {
        if (reply)
            reply->deliverReceived();
    }
    for (const auto &[reply, result] : std::as_const(ended)) {
        if (reply)
            reply->complete(result);
    }
}

} // namespace korvane
