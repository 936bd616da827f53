#pragma once

#include "Platform/Clock.h"

namespace korvane::platform {

// The steady clock, with precise timers for pauses, so a 45 ms blink step is not stretched.
class SystemClock final : public Clock
{
public:
    TimePoint now() const override;
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration, std::stop_token stop = {}) override;
};

} // namespace korvane::platform
