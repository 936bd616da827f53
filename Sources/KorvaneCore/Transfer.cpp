#include "KorvaneCore/Transfer.h"

#include "KorvaneCore/HttpReply.h"

#include <QCoroNetworkReply>

namespace korvane {

QCoro::Task<ReplyPointer> exchange(QObject &owner, QNetworkRequest request, QByteArray method,
                                   std::optional<QByteArray> body, TransferBounds bounds,
                                   std::stop_token stop)
{
    ReplyPointer reply(new HttpReply(request, std::move(method), std::move(body), bounds, &owner));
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
