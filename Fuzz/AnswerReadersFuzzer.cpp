// Feeds arbitrary bytes to every reader of the service's answers and of the identity service's: each
// must either read or refuse.

#include "KorvaneCore/API/JsonReader.h"
#include "KorvaneCore/API/Records.h"
#include "KorvaneCore/Orbel.h"
#include "Platform/Identity/IdentityServiceRecords.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

namespace {

void readAsServiceAnswer(const QByteArray &body)
{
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
}

// As the identity client reads them: the body as a JSON object, its client under "client" or
// "response", and the session token's claims.
void readAsIdentityAnswer(const QByteArray &body)
{
    using namespace korvane::platform;
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    const auto attempt = [](auto read) {
        try {
            read();
        } catch (const IdentityError &) {
        }
    };
    attempt([&] { (void)readClient(answer.value(QLatin1StringView("client"))); });
    attempt([&] { (void)readClient(answer.value(QLatin1StringView("response"))); });
    attempt([&] { (void)readMemberships(answer); });
    attempt([&] { (void)readJwt(answer); });
    attempt([&] { (void)readHostedPage(answer); });
    (void)tokenExpiry(QString::fromUtf8(body));
    (void)errorCodes(body);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    readAsServiceAnswer(body);
    readAsIdentityAnswer(body);
    return 0;
}
