#pragma once

#include "KorvaneCore/DeleteLater.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace korvane {

// Runs the time bounds of a transfer. The application's are Qt's timers of real time; a test hands
// in timers of a clock it moves on, so that a bound passes without the test waiting for it.
class TransferTimers
{
public:
    virtual ~TransferTimers() = default;
    // Calls expired once the time has passed, unless context is destroyed first.
    virtual void start(std::chrono::milliseconds after, QObject &context, std::function<void()> expired) = 0;
};

// The bounds of one exchange with a server; crossing one ends the transfer as a failed one.
struct TransferBounds
{
    // No byte for this long, from the request on, ends the transfer.
    std::chrono::milliseconds inactivity{20'000};
    // Nor may the whole exchange last longer, however steadily a server sends.
    std::chrono::milliseconds wholeExchange{60'000};
    // Reading an answer costs about nine times its size at the peak, so the bound keeps the largest
    // accepted answer well under 150 MB. It is far above any real one: 8 MiB hold about 45,000 open
    // outages, where an organization with 10,000 monitors, tasks and alerts all failing at once
    // sends about 2 MiB.
    qint64 largestAnswer = 8 * 1024 * 1024;
    // Real time when none are given.
    TransferTimers *timers = nullptr;
};

using ReplyPointer = std::unique_ptr<QNetworkReply, DeleteLater>;

// Sends one request and returns its reply, a child of owner, once it has finished. It follows a
// redirect only within its own origin (scheme, host and port), so its credentials go to no other
// server; it ends as soon as the answer (interim answers and headers included) passes the size bound,
// when it outlasts a time bound, and on the stop, and its connection is then closed. A reply cut short
// that way has failed in transport. Without a body nothing is sent after the headers.
QCoro::Task<ReplyPointer> exchange(QObject &owner, QNetworkRequest request, QByteArray method,
                                   std::optional<QByteArray> body, TransferBounds bounds,
                                   std::stop_token stop = {});

// The reply has no usable status: no connection, a timeout, TLS, an abort, a refused redirect, a
// proxy, or an answer that is no HTTP.
bool failedInTransport(const QNetworkReply &reply);

} // namespace korvane
