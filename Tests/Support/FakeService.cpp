#include "Support/FakeService.h"

#include <QTcpSocket>
#include <QTimer>

namespace korvane::testing {
namespace {

QByteArray routeKey(const QByteArray &method, const QString &path)
{
    return method + ' ' + path.toUtf8();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

// What an endless head starts with, and the filler that then never stops.
std::pair<QByteArray, QByteArray> endlessHead(FakeService::Fault fault)
{
    using Fault = FakeService::Fault;
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    switch (fault) {
    case Fault::endlessStatusLine:
        return {"HTTP/1.1 200 ", "a"};
    case Fault::endlessHeaderLine:
        return {"HTTP/1.1 200 OK\r\nX-Filler: ", "a"};
    case Fault::endlessHeaderLines:
        return {"HTTP/1.1 200 OK\r\n", "X-Filler: a\r\n"};
    case Fault::endlessChunkSize:
        return {chunked, "0"};
    case Fault::endlessChunkExtension:
        return {chunked + "1;x=", "a"};
    case Fault::endlessInterimAnswers:
        return {{}, "HTTP/1.1 100 Continue\r\n\r\n"};
    default:
        return {};
    }
}

} // namespace

FakeService::FakeService(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeService::accept);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("FakeService: cannot listen on 127.0.0.1");
}

FakeService::~FakeService()
{
    m_server.close();
    for (const Exchange &exchange : std::as_const(m_exchanges)) {
        if (exchange.socket)
            exchange.socket->abort();
    }
}

QUrl FakeService::url(const QString &path) const
{
    QUrl result;
    result.setScheme(QStringLiteral("http"));
    result.setHost(QStringLiteral("127.0.0.1"));
    result.setPort(m_server.serverPort());
    result.setPath(path);
    return result;
}

void FakeService::answer(const QByteArray &method, const QString &path, Answer answer)
{
    m_answers.insert(routeKey(method, path), std::move(answer));
}

void FakeService::answerOnce(const QByteArray &method, const QString &path, Answer answer)
{
    m_onceAnswers[routeKey(method, path)].append(std::move(answer));
}

void FakeService::release()
{
    const auto held = std::exchange(m_held, {});
    for (const auto &send : held)
        send();
}

QList<FakeService::Request> FakeService::requestsTo(const QString &path) const
{
    QList<Request> result;
    for (const Request &request : m_requests) {
        if (request.path == path)
            result.append(request);
    }
    return result;
}

void FakeService::forgetRequests()
{
    if (openExchanges() > 0)
        qFatal("FakeService: a request without its answer cannot be forgotten");
    m_requests.clear();
}

qsizetype FakeService::openExchanges() const
{
    return std::count_if(m_requests.cbegin(), m_requests.cend(),
                         [](const Request &request) { return !request.answered; });
}

void FakeService::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_exchanges.insert(socket, Exchange{socket, {}, -1});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_exchanges.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeService::readFrom(QTcpSocket *socket)
{
    Exchange &exchange = m_exchanges[socket];
    exchange.buffer += socket->readAll();
    if (exchange.recordIndex >= 0)
        return; // one request per connection; the answer closes it

    const qsizetype headerEnd = exchange.buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = exchange.buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    request.path = QString::fromLatin1(question < 0 ? target : target.left(question));
    request.query = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        // Only the separator's space and the line end go: a value's own trailing space is kept.
        QByteArray value = lines[i].mid(colon + 1);
        value.chop(value.endsWith('\r') ? 1 : 0);
        request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                               value.startsWith(' ') ? value.mid(1) : value);
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (exchange.buffer.size() < headerEnd + 4 + length)
        return;
    request.body = exchange.buffer.mid(headerEnd + 4, length);
    request.arrived = Clock::now();

    exchange.recordIndex = m_requests.size();
    m_requests.append(request);
    const QByteArray key = routeKey(request.method, request.path);
    QList<Answer> &once = m_onceAnswers[key];
    const Answer answer = !once.isEmpty()           ? once.takeFirst()
                          : m_answers.contains(key) ? m_answers.value(key)
                          : m_fallback              ? m_fallback(request)
                                                    : Answer{404, R"({"errors":[]})"};
    respond(socket, exchange.recordIndex, answer);
}

void FakeService::respond(QTcpSocket *socket, qsizetype recordIndex, const Answer &answer)
{
    QPointer<QTcpSocket> guarded(socket);
    auto send = [this, guarded, recordIndex, answer] {
        if (guarded)
            write(guarded, recordIndex, answer);
    };
    if (answer.fault == Fault::stall)
        return;
    if (answer.held)
        m_held.append(send);
    else if (answer.delay.count() > 0)
        QTimer::singleShot(answer.delay, this, send);
    else
        send();
}

void FakeService::write(QTcpSocket *socket, qsizetype recordIndex, const Answer &answer)
{
    if (const auto [start, filler] = endlessHead(answer.fault); !filler.isEmpty()) {
        m_requests[recordIndex].answered = Clock::now();
        socket->write(start);
        pourEndlessly(socket, filler);
        return;
    }
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    head += answer.fault == Fault::endless
                ? QByteArray("Transfer-Encoding: chunked\r\n")
                : "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    m_requests[recordIndex].answered = Clock::now();

    switch (answer.fault) {
    case Fault::resetAfterHeaders:
        socket->write(head);
        socket->flush();
        socket->abort();
        return;
    case Fault::resetMidBody:
        socket->write(head + answer.body.left(answer.body.size() / 2));
        socket->flush();
        socket->abort();
        return;
    case Fault::trickle:
        trickle(socket, head + answer.body);
        return;
    case Fault::endless: {
        socket->write(head);
        constexpr qsizetype chunk = 256 * 1024;
        const QByteArray filler = QByteArray::number(chunk, 16) + "\r\n" + QByteArray(chunk, ' ') + "\r\n";
        pourEndlessly(socket, filler);
        return;
    }
    default:
        break;
    }
    socket->write(head + answer.body);
    socket->disconnectFromHost();
}

void FakeService::pourEndlessly(QTcpSocket *socket, const QByteArray &filler)
{
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, filler](qint64 written) {
        m_poured += written;
        pour(socket, filler);
    });
    pour(socket, filler);
}

void FakeService::pour(QTcpSocket *socket, const QByteArray &filler)
{
    // More filler whenever the last has mostly gone out, so the client sets the pace.
    constexpr qsizetype portion = 256 * 1024;
    if (socket->bytesToWrite() < portion)
        socket->write(filler.repeated(std::max<qsizetype>(1, portion / filler.size())));
}

void FakeService::trickle(QPointer<QTcpSocket> socket, QByteArray rest)
{
    if (!socket)
        return;
    constexpr qsizetype piece = 16;
    socket->write(rest.left(piece));
    if (rest.size() <= piece) {
        socket->disconnectFromHost();
        return;
    }
    QTimer::singleShot(1, this, [this, socket, rest = rest.mid(piece)] { trickle(socket, rest); });
}

} // namespace korvane::testing
