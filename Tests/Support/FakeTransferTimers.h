#pragma once

#include "KorvaneCore/Transfer.h"
#include "Support/FakeClock.h"

namespace korvane::testing {

// A transfer's time bounds on the fake clock: they pass only when the test advances it.
class FakeTransferTimers final : public TransferTimers
{
public:
    explicit FakeTransferTimers(FakeClock &clock)
        : m_clock(clock)
    {}

    void start(std::chrono::milliseconds after, QObject &context, std::function<void()> expired) override;

private:
    FakeClock &m_clock;
};

} // namespace korvane::testing
