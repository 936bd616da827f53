// One refresh against a service that takes 100 ms per answer, against one single request with the
// same delay: the summary and outages reads must overlap.

#include "KorvaneCore/API/API.h"
#include "Support/Answers.h"
#include "Support/Await.h"
#include "Support/FakeService.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

#include <benchmark/benchmark.h>
#include <chrono>

using namespace korvane;
using namespace korvane::testing;

namespace {

constexpr std::chrono::milliseconds serviceDelay{100};

QCoro::Task<std::optional<QString>> someToken()
{
    co_return std::optional<QString>(QStringLiteral("token"));
}

struct Setup
{
    Setup()
    {
        service.answer("GET", QStringLiteral("/v1/organization/summary"),
                       {200, storedAnswer(u"summary/all-up"), {}, serviceDelay});
        service.answer("GET", QStringLiteral("/v1/outages"),
                       {200, storedAnswer(u"outages/none"), {}, serviceDelay});
        service.answer("DELETE", QStringLiteral("/v1/devices/d"), {204, "", {}, serviceDelay});
    }

    FakeService service;
    QNetworkAccessManager network;
    API api{service.url(), &network, someToken};
};

Setup &setup()
{
    static Setup instance;
    return instance;
}

template <typename Call>
void timeCalls(benchmark::State &state, Call call)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto outcome = finish(call());
        const auto elapsed = outcome.finishedAt - start;
        if (!outcome.succeeded())
            state.SkipWithError("the call failed");
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
}

void singleRequest(benchmark::State &state)
{
    timeCalls(state, [] { return setup().api.deleteDevice(QStringLiteral("d")); });
}

void refresh(benchmark::State &state)
{
    timeCalls(state, [] { return setup().api.organizationState(); });
}

} // namespace

BENCHMARK(singleRequest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
