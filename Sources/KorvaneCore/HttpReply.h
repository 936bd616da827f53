#pragma once

#include "KorvaneCore/Transfer.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <curl/curl.h>
#include <optional>

class QUrl;

namespace korvane {

class CurlDriver;

// One exchange with a server over libcurl, read like any network reply. Its time bounds count from
// the request, whatever arrives (interim answers, the status line, headers, body): every line of a
// head and every piece of the body starts the wait for the next one again. The body is bounded by the
// largest answer, the heads of all answers together by a bound of their own. A bound that passes, like
// abort(), ends the transfer and closes its connection at once. Redirects are followed only within
// the request's origin (scheme, host and port); one elsewhere ends as InsecureRedirectError.
class HttpReply final : public QNetworkReply
{
public:
    HttpReply(const QNetworkRequest &request, QByteArray method, std::optional<QByteArray> body,
              TransferBounds bounds, QObject *parent);
    ~HttpReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

    // Called by the driver once curl has returned: what arrived meanwhile, then the transfer's end.
    void deliverReceived();
    void complete(CURLcode result);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    static size_t onHeader(char *data, size_t size, size_t count, void *reply);
    static size_t onBody(char *data, size_t size, size_t count, void *reply);
    void start(const QUrl &url);
    void stopTransfer();
    void followRedirect(int status);
    void fail(NetworkError error, const QString &message);
    void end();
    void waitForNextByte();

    QByteArray m_method;
    std::optional<QByteArray> m_body;
    TransferBounds m_bounds;
    TransferTimers &m_timers;
    QPointer<CurlDriver> m_driver;
    CURL *m_easy = nullptr;
    curl_slist *m_headerList = nullptr;

    // The answer being received: its header lines (the last block's) and the body.
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    QByteArray m_statusLine;
    bool m_headersComplete = false;
    bool m_metaDataSent = false;
    QByteArray m_answer;
    qsizetype m_read = 0;
    qint64 m_headBytes = 0;
    bool m_arrived = false;
    bool m_tooLarge = false;
    int m_redirects = 0;
    QPointer<QObject> m_inactivity;
};

} // namespace korvane
