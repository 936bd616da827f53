#include "Support/FakeClock.h"

#include <algorithm>

namespace korvane::testing {

struct FakeClock::Waiting
{
    std::shared_ptr<Sleeper> sleeper;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { sleeper->handle = handle; }
    bool await_resume() const noexcept { return sleeper->fullTime; }
};

QCoro::Task<bool> FakeClock::sleep(std::chrono::milliseconds duration, std::stop_token stop)
{
    ++m_sleepCalls;
    if (stop.stop_requested())
        co_return false;
    if (duration <= Duration::zero())
        co_return true;

    auto sleeper = std::make_shared<Sleeper>(Sleeper{m_now + duration, m_nextOrder++, {}, false});
    m_sleepers.push_back(sleeper);
    const std::stop_callback wakeOnStop(stop, [this, weak = std::weak_ptr<Sleeper>(sleeper)] {
        QMetaObject::invokeMethod(
            this,
            [this, weak] {
                if (const auto stopped = weak.lock())
                    resume(stopped, false);
            },
            Qt::QueuedConnection);
    });
    Waiting waiting{sleeper};
    const bool fullTime = co_await waiting;
    co_return fullTime;
}

void FakeClock::advance(Duration duration)
{
    const TimePoint target = m_now + duration;
    for (;;) {
        const auto due =
            std::min_element(m_sleepers.begin(), m_sleepers.end(), [](const auto &a, const auto &b) {
                return std::tie(a->due, a->order) < std::tie(b->due, b->order);
            });
        if (due == m_sleepers.end() || (*due)->due > target)
            break;
        m_now = std::max(m_now, (*due)->due);
        const std::shared_ptr<Sleeper> sleeper = *due;
        resume(sleeper, true);
    }
    m_now = target;
}

std::optional<FakeClock::Duration> FakeClock::nextDue() const
{
    if (m_sleepers.empty())
        return std::nullopt;
    const auto due = std::min_element(m_sleepers.begin(), m_sleepers.end(),
                                      [](const auto &a, const auto &b) { return a->due < b->due; });
    return (*due)->due - m_now;
}

void FakeClock::resume(const std::shared_ptr<Sleeper> &sleeper, bool fullTime)
{
    const auto found = std::find(m_sleepers.begin(), m_sleepers.end(), sleeper);
    if (found == m_sleepers.end())
        return; // already resumed
    m_sleepers.erase(found);
    sleeper->fullTime = fullTime;
    sleeper->handle.resume();
}

} // namespace korvane::testing
