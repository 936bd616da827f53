#pragma once

#include "Platform/Clock.h"

#include <QObject>

#include <coroutine>
#include <memory>
#include <vector>

namespace korvane::testing {

// Time stands still until a test advances it; then due sleepers resume in the order they fall due
// (equal times in the order they began), each seeing now() at its own due time. A stop request
// resumes its sleeper from the event loop, without any time passing.
class FakeClock final : public QObject, public platform::Clock
{
    Q_OBJECT

public:
    using Duration = std::chrono::steady_clock::duration;

    TimePoint now() const override { return m_now; }
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration, std::stop_token stop = {}) override;

    void advance(Duration duration);
    // Sleeps that have neither run out nor been stopped.
    qsizetype sleeperCount() const { return qsizetype(m_sleepers.size()); }
    // How long until the next sleeper is due; none without sleepers.
    std::optional<Duration> nextDue() const;
    // Every call of sleep(), also those that end at once.
    qsizetype sleepCalls() const { return m_sleepCalls; }

private:
    struct Sleeper
    {
        TimePoint due;
        quint64 order = 0;
        std::coroutine_handle<> handle;
        bool fullTime = false;
    };
    struct Waiting;

    void resume(const std::shared_ptr<Sleeper> &sleeper, bool fullTime);

    TimePoint m_now{std::chrono::hours(1)};
    quint64 m_nextOrder = 0;
    qsizetype m_sleepCalls = 0;
    std::vector<std::shared_ptr<Sleeper>> m_sleepers;
};

} // namespace korvane::testing
