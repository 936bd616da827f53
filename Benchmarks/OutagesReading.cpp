// Reading a large outages answer into records, against the bare JSON parse of the same bytes.

#include "KorvaneCore/API/JsonReader.h"
#include "KorvaneCore/API/Records.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

QByteArray outagesAnswer(int count)
{
    QByteArray body = R"({"outages":[)";
    for (int i = 0; i < count; ++i) {
        if (i)
            body += ',';
        const QByteArray n = QByteArray::number(i);
        const QByteArray minute = QByteArray::number(i % 60).rightJustified(2, '0');
        body += R"({"id":"outage-)" + n + R"(","objectType":")" + (i % 3 ? "monitor" : "scheduled_task") +
                R"(","objectId":"object-)" + n + R"(","objectName":"Checkout service )" + n + R"(","open":)" +
                (i % 10 ? "true" : "false") + R"(,"startedAt":"2026-12-16T10:)" + minute + R"(:00.123Z")" +
                (i % 4 ? "" : R"(,"acknowledgement":{"firstName":"Ada"})") + "}";
    }
    return body + "]}";
}

const QByteArray &answer()
{
    static const QByteArray body = outagesAnswer(10'000);
    return body;
}

void bareParse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(answer()));
}

void readFilterAndSort(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(korvane::openOutagesOldestFirst(korvane::json::readOutagesAnswer(answer())));
}

} // namespace

BENCHMARK(bareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(readFilterAndSort)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
