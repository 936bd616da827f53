// Reading a large outages answer into records, against the bare JSON parse of the same bytes.

#include "KorvaneCore/API/JsonReader.h"
#include "KorvaneCore/API/Records.h"
#include "Support/Answers.h"
#include "Support/TestRecords.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

using korvane::Outage;

QList<Outage> outages(int count)
{
    const QDateTime tenOClock(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);
    QList<Outage> list;
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        list.append(korvane::testing::OutageBuilder(QStringLiteral("outage-") + n)
                        .ofType(i % 3 ? Outage::ObjectType::monitor : Outage::ObjectType::scheduledTask)
                        .objectId(QStringLiteral("object-") + n)
                        .named(QStringLiteral("Checkout service ") + n)
                        .open(i % 10 != 0)
                        .startedAt(tenOClock.addSecs(60 * (i % 60)).addMSecs(123))
                        .acknowledgedBy(i % 4 == 0 ? std::optional(QStringLiteral("Ada")) : std::nullopt));
    }
    return list;
}

const QByteArray &answer()
{
    static const QByteArray body = korvane::testing::outagesAnswer(outages(10'000));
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
