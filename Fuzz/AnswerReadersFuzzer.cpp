// Feeds arbitrary bytes to every reader of the service's answers: each must either read or refuse.

#include "API/JsonReader.h"
#include "API/Records.h"
#include "Orbel.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    using namespace korvane;
    try {
        const OrganizationSummary summary = json::readSummaryAnswer(body);
        (void)orbelState(summary, 1);
    } catch (const json::ReadFailure &) {
    }
    try {
        (void)openOutagesOldestFirst(json::readOutagesAnswer(body));
    } catch (const json::ReadFailure &) {
    }
    try {
        (void)json::readDeviceAnswer(body);
    } catch (const json::ReadFailure &) {
    }
    (void)json::readProblemLocations(body);
    return 0;
}
