#include "Platform/Linux/SystemClock.h"

#include <QCoroTimer>
#include <QTimer>

namespace korvane::platform {

Clock::TimePoint SystemClock::now() const
{
    return std::chrono::steady_clock::now();
}

QCoro::Task<bool> SystemClock::sleep(std::chrono::milliseconds duration, std::stop_token stop)
{
    if (stop.stop_requested())
        co_return false;

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    {
        // A stop may be requested from any thread and inside the caller's own code: the timer fires
        // early from the event loop instead of resuming the sleeper on the spot.
        const std::stop_callback endEarly(stop, [&timer] {
            QMetaObject::invokeMethod(
                &timer, [&timer] { timer.start(0); }, Qt::QueuedConnection);
        });
        co_await timer;
    }
    co_return !stop.stop_requested();
}

} // namespace korvane::platform
