#pragma once

#include "KorvaneCore/API/APIError.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>

namespace korvane::testing {

inline constexpr std::chrono::milliseconds defaultBound{10'000};

// Processes events until the condition holds or the bound passes; the condition's last value.
// Sleeps only until the next event arrives, so loopback exchanges are not slowed by polling.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds bound = defaultBound)
{
    const QDeadlineTimer deadline(bound);
    QTimer heartbeat; // wakes the wait at least this often, so the bound is kept
    heartbeat.start(20);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

struct NoValue
{};

// What a task ended with: its value, an APIError, or another exception.
template <typename T>
struct Outcome
{
    using Value = std::conditional_t<std::is_void_v<T>, NoValue, T>;

    bool finished = false;
    std::optional<Value> value;
    std::optional<APIError> error;
    bool otherError = false;
    std::chrono::steady_clock::time_point finishedAt;

    bool succeeded() const { return finished && value.has_value(); }
};

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->value = NoValue{};
        } else {
            outcome->value = co_await task;
        }
    } catch (APIError error) {
        outcome->error = error;
    } catch (...) {
        outcome->otherError = true;
    }
    outcome->finishedAt = std::chrono::steady_clock::now();
    outcome->finished = true;
}

// Starts watching a running task; the outcome fills in as the event loop runs.
template <typename T>
std::shared_ptr<Outcome<T>> watch(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<Outcome<T>>();
    capture(std::move(task), outcome);
    return outcome;
}

// Runs the task to its end, or gives up after the bound with an unfinished outcome.
template <typename T>
Outcome<T> finish(QCoro::Task<T> task, std::chrono::milliseconds bound = defaultBound)
{
    const auto outcome = watch(std::move(task));
    waitUntil([&] { return outcome->finished; }, bound);
    return *outcome;
}

} // namespace korvane::testing
