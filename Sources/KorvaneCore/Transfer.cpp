#include "KorvaneCore/Transfer.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

namespace korvane {
namespace {

// A reply that has its error is already ending: its finished signal is on the way. Aborting it then
// makes Qt report a second error, which it warns about.
void abortUnlessEnding(QNetworkReply &reply)
{
    if (!reply.isFinished() && reply.error() == QNetworkReply::NoError)
        reply.abort();
}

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
            abortUnlessEnding(*bounded);
    };
    QObject::connect(bounded, &QNetworkReply::metaDataChanged, bounded, [bounded, abortBeyond] {
        abortBeyond(bounded->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(bounded, &QNetworkReply::readyRead, bounded,
                     [bounded, abortBeyond] { abortBeyond(bounded->bytesAvailable()); });
    QObject::connect(bounded, &QNetworkReply::downloadProgress, bounded,
                     [abortBeyond](qint64 received, qint64) { abortBeyond(received); });
}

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

// The inactivity bound starts again with every byte of the answer. Each wait has a context of its
// own, so destroying it cancels the wait it replaces.
void boundDuration(QNetworkReply &reply, const TransferBounds &bounds, TransferTimers &timers)
{
    QNetworkReply *const bounded = &reply;
    timers.start(bounds.wholeExchange, reply, [bounded] { abortUnlessEnding(*bounded); });
    auto waiting = std::make_shared<QPointer<QObject>>();
    const auto waitForProgress = [bounded, inactivity = bounds.inactivity, &timers, waiting] {
        delete waiting->data();
        *waiting = new QObject(bounded);
        timers.start(inactivity, **waiting, [bounded] { abortUnlessEnding(*bounded); });
    };
    QObject::connect(bounded, &QNetworkReply::downloadProgress, bounded, waitForProgress);
    waitForProgress();
}

} // namespace

QCoro::Task<ReplyPointer> exchange(QNetworkAccessManager &network, QNetworkRequest request, QByteArray method,
                                   std::optional<QByteArray> body, TransferBounds bounds,
                                   std::stop_token stop)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    ReplyPointer reply(body ? network.sendCustomRequest(request, method, *body)
                            : network.sendCustomRequest(request, method));
    static RealTimeTimers realTime;
    boundSize(*reply, bounds.largestAnswer);
    boundDuration(*reply, bounds, bounds.timers ? *bounds.timers : realTime);
    {
        QNetworkReply *const sent = reply.get();
        const std::stop_callback abortOnStop(stop, [sent] { abortUnlessEnding(*sent); });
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
