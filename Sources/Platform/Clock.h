#pragma once

#include <QCoroTask>

#include <chrono>
#include <stop_token>

namespace korvane::platform {

// Monotonic time and pauses. The fake advances time at once, so tests of the 60-second poll take
// milliseconds.
class Clock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;

    virtual TimePoint now() const = 0;
    // Resumes after the duration, or at once when a stop is requested; true when the full time passed.
    virtual QCoro::Task<bool> sleep(std::chrono::milliseconds duration, std::stop_token stop = {}) = 0;
};

} // namespace korvane::platform
