#pragma once

#include "KorvaneCore/API/APIError.h"
#include "KorvaneCore/API/JsonReader.h"

#include <QByteArray>
#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace korvane {

// The one thread that reads the service's answers, so that no answer is read on the main thread.
// Made at the first answer; it never expires: a thread that ended 30 s after its last read, as Qt's
// own pool lets it, would be made again on every poll and wake the idle process between polls. One
// is enough: the summary reads in microseconds, and a refresh needs both answers anyway.
QThreadPool &answerReaders();

// The record a body holds, read on answerReaders() and handed back on the caller's thread; an
// unreadable body throws APIError::unavailable.
template <typename Record, typename Reader>
QCoro::Task<Record> readAnswer(QByteArray body, Reader reader)
{
    // Every awaited value is named: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<std::optional<Record>> reading =
        QtConcurrent::run(&answerReaders(), [body = std::move(body), reader]() -> std::optional<Record> {
            try {
                return reader(body);
            } catch (const json::ReadFailure &) {
                return std::nullopt;
            }
        });
    std::optional<Record> record = co_await reading;
    if (!record)
        throw APIError::unavailable;
    co_return std::move(*record);
}

} // namespace korvane
