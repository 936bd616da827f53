#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <functional>

class QTcpSocket;

namespace korvane::testing {

// An HTTP/1.1 server on 127.0.0.1 with scripted answers per route, recording every request.
// It runs on the thread that created it; the client under test shares its event loop.
class FakeService : public QObject
{
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;

    // Ways an answer can go wrong on the wire.
    enum class Fault {
        none,
        resetAfterHeaders, // the connection drops once the headers are out
        resetMidBody,      // ... once half of the body is out
        trickle,           // the body goes out a few bytes at a time
        stall,             // nothing is ever written
        endless,           // a chunked body that never ends, sent as fast as the client takes it
        // Answers whose head never ends, sent as fast as the client takes them:
        endlessStatusLine,
        endlessHeaderLine,
        endlessHeaderLines,
        endlessChunkSize,      // the first chunk-size line
        endlessChunkExtension, // the first chunk's extension
        endlessInterimAnswers, // one "100 Continue" after another
    };

    struct Answer
    {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers = {};
        std::chrono::milliseconds delay{0};
        // Held answers wait for release(), so a test controls the moment they are sent.
        bool held = false;
        Fault fault = Fault::none;
    };

    struct Request
    {
        QByteArray method;
        QString path; // percent-encoded, as sent
        QString query;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        Clock::time_point arrived;
        std::optional<Clock::time_point> answered;
    };

    // Makes the answer to a request from the request itself.
    using Handler = std::function<Answer(const Request &)>;

    explicit FakeService(QObject *parent = nullptr);
    ~FakeService() override;

    // The base URL, with the given path (for instance "/api/").
    QUrl url(const QString &path = QStringLiteral("/")) const;
    quint16 port() const { return m_server.serverPort(); }

    void answer(const QByteArray &method, const QString &path, Answer answer);
    // Answers the next request to the route, before any other answer; queued when called again.
    void answerOnce(const QByteArray &method, const QString &path, Answer answer);
    // Answers every request that has no scripted answer; without it those get 404.
    void setFallback(Handler handler) { m_fallback = std::move(handler); }
    // Sends every held answer now.
    void release();

    const QList<Request> &requests() const { return m_requests; }
    // Drops the record of every request so far, so a long run keeps no history; only while every
    // recorded request has its answer.
    void forgetRequests();
    QList<Request> requestsTo(const QString &path) const;
    qsizetype heldCount() const { return m_held.size(); }
    // Requests whose answer has not been written yet.
    qsizetype openExchanges() const;
    // Bytes of endless answers that have gone out so far.
    qint64 pouredBytes() const { return m_poured; }
    // Connections the client has not closed yet.
    qsizetype openConnections() const { return m_exchanges.size(); }

private:
    struct Exchange
    {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        qsizetype recordIndex = -1;
    };

    void accept();
    void readFrom(QTcpSocket *socket);
    void respond(QTcpSocket *socket, qsizetype recordIndex, const Answer &answer);
    void write(QTcpSocket *socket, qsizetype recordIndex, const Answer &answer);
    void trickle(QPointer<QTcpSocket> socket, QByteArray rest);
    void pourEndlessly(QTcpSocket *socket, const QByteArray &filler);
    void pour(QTcpSocket *socket, const QByteArray &filler);

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QHash<QByteArray, QList<Answer>> m_onceAnswers;
    Handler m_fallback;
    QList<Request> m_requests;
    QHash<QTcpSocket *, Exchange> m_exchanges;
    QList<std::function<void()>> m_held;
    qint64 m_poured = 0;
};

} // namespace korvane::testing
