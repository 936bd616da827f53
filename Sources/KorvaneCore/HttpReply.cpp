#include "KorvaneCore/HttpReply.h"

#include "KorvaneCore/CurlDriver.h"

#include <QNetworkAccessManager>
#include <QTimer>

#include <cstring>

namespace korvane {
namespace {

class RealTimeTimers final : public TransferTimers
{
public:
    // A timer of the context's own, gone with it: QTimer::singleShot would keep its timer until it fires.
    void start(std::chrono::milliseconds after, QObject &context, std::function<void()> expired) override
    {
        auto *timer = new QTimer(&context);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, &context, std::move(expired));
        timer->start(after);
    }
};

TransferTimers &timersOf(const TransferBounds &bounds)
{
    static RealTimeTimers realTime;
    return bounds.timers ? *bounds.timers : realTime;
}

// The error Qt's own network access gives an answer with this status, so callers read both alike.
QNetworkReply::NetworkError errorOfStatus(int status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        if (status >= 500)
            return QNetworkReply::UnknownServerError;
        if (status >= 400)
            return QNetworkReply::UnknownContentError;
        return QNetworkReply::NoError;
    }
}

QNetworkReply::NetworkError errorOfTransfer(CURLcode result)
{
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QNetworkReply::HostNotFoundError;
    case CURLE_COULDNT_CONNECT:
        return QNetworkReply::ConnectionRefusedError;
    case CURLE_OPERATION_TIMEDOUT:
        return QNetworkReply::TimeoutError;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return QNetworkReply::SslHandshakeFailedError;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return QNetworkReply::RemoteHostClosedError;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QNetworkReply::ProtocolFailure;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl &one, const QUrl &other)
{
    return one.scheme() == other.scheme() && one.host() == other.host() && one.port(-1) == other.port(-1);
}

} // namespace

HttpReply::HttpReply(const QNetworkRequest &request, QByteArray method, std::optional<QByteArray> body,
                     TransferBounds bounds, QObject *parent)
    : QNetworkReply(parent)
    , m_method(std::move(method))
    , m_body(std::move(body))
    , m_bounds(bounds)
    , m_timers(timersOf(bounds))
{
    setRequest(request);
    setOperation(QNetworkAccessManager::CustomOperation);
    setAttribute(QNetworkRequest::CustomVerbAttribute, m_method);
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_timers.start(m_bounds.wholeExchange, *this, [this] { abort(); });
    waitForNextByte();
    start(request.url());
}

HttpReply::~HttpReply()
{
    stopTransfer();
}

void HttpReply::start(const QUrl &url)
{
    setUrl(url);
    m_easy = curl_easy_init();
    const QByteArray address = url.toEncoded();
    curl_easy_setopt(m_easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(m_easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Like Qt's network access by default: no proxy from the environment.
    curl_easy_setopt(m_easy, CURLOPT_PROXY, "");
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &HttpReply::onHeader);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &HttpReply::onBody);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    if (m_method == "GET" && !m_body) {
        curl_easy_setopt(m_easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(m_easy, CURLOPT_CUSTOMREQUEST, m_method.constData());
        if (m_body) {
            curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_body->size()));
            curl_easy_setopt(m_easy, CURLOPT_COPYPOSTFIELDS, m_body->constData());
        }
    }
    // Only the request's own headers go out: curl's Accept and Expect are taken off.
    curl_slist_free_all(m_headerList);
    m_headerList = curl_slist_append(nullptr, "Accept:");
    m_headerList = curl_slist_append(m_headerList, "Expect:");
    for (const QByteArray &name : request().rawHeaderList()) {
        const QByteArray line = name + ": " + request().rawHeader(name);
        m_headerList = curl_slist_append(m_headerList, line.constData());
    }
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headerList);
    m_driver = &CurlDriver::instance();
    m_driver->add(m_easy, *this);
}

void HttpReply::stopTransfer()
{
    if (m_easy) {
        if (m_driver)
            m_driver->remove(m_easy);
        curl_easy_cleanup(m_easy);
        m_easy = nullptr;
    }
    curl_slist_free_all(m_headerList);
    m_headerList = nullptr;
}

size_t HttpReply::onHeader(char *data, size_t size, size_t count, void *reply)
{
    // Far above any real head, interim answers included: the service's are well under a kilobyte.
    constexpr qint64 largestHeads = 256 * 1024;
    auto &self = *static_cast<HttpReply *>(reply);
    const size_t bytes = size * count;
    self.m_headBytes += qint64(bytes);
    self.m_arrived = true;
    self.m_tooLarge = self.m_headBytes > largestHeads;
    if (self.m_tooLarge)
        return 0;
    const QByteArray line = QByteArray(data, qsizetype(bytes)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new answer begins (after an interim one): its headers replace the last.
        self.m_statusLine = line;
        self.m_headers.clear();
        self.m_headersComplete = false;
    } else if (line.isEmpty()) {
        self.m_headersComplete = self.m_statusLine.split(' ').value(1).toInt() >= 200;
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        self.m_tooLarge = name.compare("Content-Length", Qt::CaseInsensitive) == 0 &&
                          value.toLongLong() > self.m_bounds.largestAnswer;
        if (self.m_tooLarge)
            return 0;
        self.m_headers.append({name, value});
    }
    return bytes;
}

size_t HttpReply::onBody(char *data, size_t size, size_t count, void *reply)
{
    auto &self = *static_cast<HttpReply *>(reply);
    const size_t bytes = size * count;
    self.m_arrived = true;
    self.m_tooLarge = self.m_answer.size() + qint64(bytes) > self.m_bounds.largestAnswer;
    if (self.m_tooLarge)
        return 0;
    self.m_answer.append(data, qsizetype(bytes));
    return bytes;
}

void HttpReply::waitForNextByte()
{
    delete m_inactivity.data();
    m_inactivity = new QObject(this);
    m_timers.start(m_bounds.inactivity, *m_inactivity, [this] { abort(); });
}

void HttpReply::deliverReceived()
{
    if (!m_arrived || isFinished())
        return;
    m_arrived = false;
    waitForNextByte();
    if (m_headersComplete && !m_metaDataSent) {
        m_metaDataSent = true;
        for (const auto &[name, value] : std::as_const(m_headers)) {
            const QByteArray earlier = rawHeader(name);
            setRawHeader(name, earlier.isEmpty() ? value : earlier + ", " + value);
        }
        const QList<QByteArray> status = m_statusLine.split(' ');
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status.value(1).toInt());
        setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, status.mid(2).join(' '));
        Q_EMIT metaDataChanged();
    }
    if (bytesAvailable() > 0)
        Q_EMIT readyRead();
    Q_EMIT downloadProgress(m_answer.size(), header(QNetworkRequest::ContentLengthHeader).toLongLong());
}

void HttpReply::complete(CURLcode result)
{
    if (isFinished())
        return;
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    // What arrived last is handed on first; a reader may abort the reply meanwhile.
    deliverReceived();
    if (isFinished())
        return;
    stopTransfer();
    if (m_tooLarge) {
        fail(OperationCanceledError, QStringLiteral("The answer is larger than its bound"));
    } else if (result != CURLE_OK) {
        fail(errorOfTransfer(result), QString::fromUtf8(curl_easy_strerror(result)));
    } else if (isRedirect(int(status)) && hasRawHeader("Location")) {
        followRedirect(int(status));
    } else if (const NetworkError error = errorOfStatus(int(status)); error != NoError) {
        fail(error, QStringLiteral("The server answered %1").arg(status));
    } else {
        end();
    }
}

// Within the origin the request goes out again, a GET after a See Other or after a moved POST;
// elsewhere the transfer ends.
void HttpReply::followRedirect(int status)
{
    constexpr int mostRedirects = 10;
    const QUrl target = url().resolved(QUrl::fromEncoded(rawHeader("Location")));
    if (!sameOrigin(target, url())) {
        fail(InsecureRedirectError, QStringLiteral("A redirect leaves the origin"));
        return;
    }
    if (++m_redirects > mostRedirects) {
        fail(TooManyRedirectsError, QStringLiteral("Too many redirects"));
        return;
    }
    if (status == 303 || ((status == 301 || status == 302) && m_method == "POST")) {
        m_method = QByteArrayLiteral("GET");
        m_body.reset();
    }
    for (const QByteArray &name : rawHeaderList())
        setRawHeader(name, {});
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, {});
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, {});
    m_headers.clear();
    m_headersComplete = false;
    m_metaDataSent = false;
    m_answer.clear();
    m_read = 0;
    start(target);
}

void HttpReply::fail(NetworkError error, const QString &message)
{
    setError(error, message);
    setFinished(true);
    Q_EMIT errorOccurred(error);
    Q_EMIT finished();
}

void HttpReply::end()
{
    setFinished(true);
    Q_EMIT finished();
}

void HttpReply::abort()
{
    if (isFinished())
        return;
    stopTransfer();
    fail(OperationCanceledError, QStringLiteral("Operation canceled"));
}

qint64 HttpReply::bytesAvailable() const
{
    return QNetworkReply::bytesAvailable() + (m_answer.size() - m_read);
}

qint64 HttpReply::readData(char *data, qint64 maxSize)
{
    const qint64 count = std::min<qint64>(maxSize, m_answer.size() - m_read);
    if (count <= 0)
        return isFinished() ? -1 : 0;
    std::memcpy(data, m_answer.constData() + m_read, size_t(count));
    m_read += qsizetype(count);
    // The reader holds its own copy now: a large answer is not kept twice until the reply goes.
    if (isFinished() && m_read == m_answer.size()) {
        m_answer = QByteArray();
        m_read = 0;
    }
    return count;
}

} // namespace korvane
