#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <curl/curl.h>
#include <map>
#include <memory>

class QSocketNotifier;

namespace korvane {

class HttpReply;

// libcurl's multi interface on the application thread's event loop: curl's sockets are watched by
// socket notifiers and its timeout runs on a timer, so a transfer never holds the loop and can be
// removed, closing its connection, between any two of its reads. Kept connections serve the next
// request to the same origin.
class CurlDriver final : public QObject
{
public:
    // The application thread's driver, made on first use and gone with the application object.
    static CurlDriver &instance();

    ~CurlDriver() override;

    // The reply hears of what its transfer received and of its end.
    void add(CURL *easy, HttpReply &reply);
    // Ends the transfer where it is; a connection with an answer under way is closed.
    void remove(CURL *easy);

private:
    struct Watch
    {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    explicit CurlDriver(QObject *parent);

    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *driver, void *);
    static int onTimeout(CURLM *, long milliseconds, void *driver);
    void watch(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int events);
    // Hands what the transfers received to their replies once curl has returned, since a reply's
    // signals may end or remove transfers, which curl forbids inside its own callbacks.
    void deliver();

    CURLM *m_multi = nullptr;
    QTimer m_timeout;
    std::map<curl_socket_t, Watch> m_watches;
    std::map<CURL *, QPointer<HttpReply>> m_transfers;
};

} // namespace korvane
