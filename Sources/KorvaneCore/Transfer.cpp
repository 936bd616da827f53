#include "KorvaneCore/Transfer.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QTimer>

namespace korvane {
namespace {

// Aborts the reply once its answer is announced, received or buffered beyond the bound. Qt holds
// readyRead back while more data is queued and reports progress at most every 100 ms, so the buffer
// is capped a little past the bound: a fast server cannot fill gigabytes before the first check.
void boundSize(QNetworkReply &reply, qint64 largestAnswer)
{
    constexpr qint64 margin = 1024 * 1024;
    QNetworkReply *const bounded = &reply;
    bounded->setReadBufferSize(largestAnswer + margin);
    const auto abortBeyond = [bounded, largestAnswer](qint64 size) {
        if (size > largestAnswer)
            bounded->abort();
    };
    QObject::connect(bounded, &QNetworkReply::metaDataChanged, bounded, [bounded, abortBeyond] {
        abortBeyond(bounded->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(bounded, &QNetworkReply::readyRead, bounded,
                     [bounded, abortBeyond] { abortBeyond(bounded->bytesAvailable()); });
    QObject::connect(bounded, &QNetworkReply::downloadProgress, bounded,
                     [abortBeyond](qint64 received, qint64) { abortBeyond(received); });
}

void boundDuration(QNetworkReply &reply, std::chrono::milliseconds wholeExchange)
{
    auto *deadline = new QTimer(&reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, &reply, &QNetworkReply::abort);
    deadline->start(wholeExchange);
}

} // namespace

QCoro::Task<ReplyPointer> exchange(QNetworkAccessManager &network, QNetworkRequest request, QByteArray method,
                                   std::optional<QByteArray> body, TransferBounds bounds,
                                   std::stop_token stop)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(int(bounds.inactivity.count()));
    ReplyPointer reply(body ? network.sendCustomRequest(request, method, *body)
                            : network.sendCustomRequest(request, method));
    boundSize(*reply, bounds.largestAnswer);
    boundDuration(*reply, bounds.wholeExchange);
    {
        QNetworkReply *const sent = reply.get();
        const std::stop_callback abortOnStop(stop, [sent] { sent->abort(); });
        co_await sent;
    }
    co_return reply;
}

bool failedInTransport(const QNetworkReply &reply)
{
    // Network (1-99), proxy (101-199) and protocol (301-399) errors leave no status to go by.
    const int code = int(reply.error());
    const bool transport = (code >= 1 && code <= 199) || (code >= 301 && code <= 399);
    return transport || !reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

} // namespace korvane
