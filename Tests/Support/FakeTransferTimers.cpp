#include "Support/FakeTransferTimers.h"

#include <QPointer>

#include <memory>

namespace korvane::testing {
namespace {

QCoro::Task<> expireAfter(FakeClock &clock, std::chrono::milliseconds after, QPointer<QObject> context,
                          std::shared_ptr<std::stop_source> cancel, std::function<void()> expired)
{
    auto sleeping = clock.sleep(after, cancel->get_token());
    const bool fullTime = co_await sleeping;
    if (fullTime && context)
        expired();
}

} // namespace

void FakeTransferTimers::start(std::chrono::milliseconds after, QObject &context,
                               std::function<void()> expired)
{
    // A destroyed context ends its sleep at once, so a cancelled wait leaves no sleeper behind.
    auto cancel = std::make_shared<std::stop_source>();
    QObject::connect(&context, &QObject::destroyed, [cancel] { cancel->request_stop(); });
    expireAfter(m_clock, after, &context, cancel, std::move(expired));
}

} // namespace korvane::testing
