#include "KorvaneCore/API/API.h"

#include "KorvaneCore/API/AnswerReading.h"
#include "Support/Answers.h"
#include "Support/Await.h"
#include "Support/FakeService.h"
#include "Support/TestRecords.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::testing;
using Answer = FakeService::Answer;

namespace {

constexpr auto summaryPath = "/v1/organization/summary";
constexpr auto outagesPath = "/v1/outages";
const QByteArray summaryBody = storedAnswer(u"summary/all-up");
const QByteArray noOutages = storedAnswer(u"outages/none");
const QByteArray seatLockBody = storedAnswer(u"problem/seat-locked");
const QDateTime tenOClock(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);

Outage outage(const char *id, const QDateTime &startedAt, bool open = true)
{
    return OutageBuilder(QString::fromLatin1(id)).startedAt(startedAt).open(open);
}

// One outage whose start time the service writes as given.
QByteArray outageStartedAt(const QByteArray &written)
{
    return outagesAnswer({outage("a", tenOClock)}).replace("2026-12-16T10:00:00Z", written);
}

class APITest : public ::testing::Test
{
protected:
    enum class TokenMode { token, none, failure };

    API client(const QUrl &base)
    {
        return API(base, &network, [this] { return provideToken(this); });
    }
    API client(const QString &basePath = QStringLiteral("/")) { return client(service.url(basePath)); }

    void answerRefresh(Answer summary, Answer outages)
    {
        service.answer("GET", QString::fromLatin1(summaryPath), std::move(summary));
        service.answer("GET", QString::fromLatin1(outagesPath), std::move(outages));
    }

    static QCoro::Task<std::optional<QString>> provideToken(APITest *test)
    {
        ++test->tokenRequests;
        switch (test->tokenMode) {
        case TokenMode::token:
            co_return std::optional<QString>(test->token); // QCoro 0.8 moves from a returned lvalue
        case TokenMode::none:
            co_return std::nullopt;
        case TokenMode::failure:
            throw std::runtime_error("identity client failed");
        }
        co_return std::nullopt;
    }

    FakeService service;
    QNetworkAccessManager network;
    TokenMode tokenMode = TokenMode::token;
    QString token = QStringLiteral("tok-1");
    int tokenRequests = 0;
};

} // namespace

TEST_F(APITest, mapsEveryStatusOfADeviceRemoval)
{
    struct Case
    {
        int status;
        QByteArray body;
        std::optional<APIError> expected; // none: success
    };
    const Case cases[] = {
        {200, "anything", std::nullopt},
        {204, "", std::nullopt},
        {201, "", APIError::unavailable},
        {301, "", APIError::unavailable},
        {401, seatLockBody, APIError::unauthorized},
        {403, storedAnswer(u"problem/seat-locked-second"), APIError::seatLocked},
        {403, R"({"errors":[{},{"location":"seat.locked"}]})", APIError::seatLocked},
        {403, R"({"errors":[{"location":"Seat.Locked"}]})", APIError::unavailable},
        {403, R"({"errors":[{"location":"seat.locked"},{"location":5}]})", APIError::unavailable},
        {403, R"({"errors":null})", APIError::unavailable},
        {403, R"({})", APIError::unavailable},
        {403, "<html>Forbidden</html>", APIError::unavailable},
        {403, "", APIError::unavailable},
        {404, "", APIError::unavailable},
        {429, "", APIError::unavailable},
        {500, "", APIError::unavailable},
        {502, "", APIError::unavailable},
    };
    for (const Case &c : cases) {
        service.answer("DELETE", QStringLiteral("/v1/devices/d1"), {c.status, c.body});
        const auto outcome = finish(client().deleteDevice(QStringLiteral("d1")));
        ASSERT_TRUE(outcome.finished) << c.status;
        EXPECT_EQ(outcome.error, c.expected) << c.status << " " << c.body.constData();
        EXPECT_FALSE(outcome.otherError);
    }
}

TEST_F(APITest, registersADeviceAndReadsItsId)
{
    struct Case
    {
        int status;
        QByteArray body;
        std::optional<QString> id; // none: unavailable
    };
    const Case cases[] = {
        {200, storedAnswer(u"device/registered"), QStringLiteral("d1")},
        {201, R"({"id":"d1"})", std::nullopt},
        {200, R"({"id":17})", std::nullopt},
        {200, R"({})", std::nullopt},
        {200, "", std::nullopt},
        {204, "", std::nullopt},
    };
    const DeviceRegistration registration(QStringLiteral("push-token"), QStringLiteral("host"),
                                          QStringLiteral("1.0"), QStringLiteral("de-DE"));
    for (const Case &c : cases) {
        service.answer("POST", QStringLiteral("/v1/devices"), {c.status, c.body});
        const auto outcome = finish(client().registerDevice(registration));
        ASSERT_TRUE(outcome.finished);
        if (c.id)
            EXPECT_EQ(outcome.value, c.id);
        else
            EXPECT_EQ(outcome.error, APIError::unavailable) << c.status << " " << c.body.constData();
    }
    const FakeService::Request &sent = service.requests().last();
    EXPECT_EQ(sent.headers.value("content-type"), "application/json");
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(),
              QJsonDocument::fromJson(registration.toJson()).object());
}

TEST_F(APITest, readsTheStateWithOpenOutagesOldestFirst)
{
    answerRefresh({200, summaryBody}, {200, outagesAnswer({outage("b", tenOClock.addSecs(5 * 60)),
                                                           outage("a", tenOClock.addMSecs(250)),
                                                           outage("closed", tenOClock.addSecs(-3600), false),
                                                           outage("c", tenOClock.addSecs(5 * 60))})});
    const auto outcome = finish(client().organizationState());
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.value->summary, (OrganizationSummary{2, 0, 0, 0, 2, 0, 0}));
    QStringList ids;
    for (const Outage &outage : outcome.value->outages)
        ids << outage.id;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    const auto summary = service.requestsTo(QString::fromLatin1(summaryPath));
    const auto outages = service.requestsTo(QString::fromLatin1(outagesPath));
    ASSERT_EQ(summary.size(), 1);
    ASSERT_EQ(outages.size(), 1);
    EXPECT_EQ(summary[0].query, QString());
    EXPECT_EQ(outages[0].query, QStringLiteral("state=open"));
    for (const auto &request : {summary[0], outages[0]}) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.headers.value("authorization"), "Bearer tok-1");
        EXPECT_FALSE(request.headers.contains("content-type"));
    }
    EXPECT_EQ(tokenRequests, 2);
}

TEST_F(APITest, unreadableAnswersMakeTheServiceUnavailable)
{
    struct Case
    {
        const char *what;
        Answer summary;
        Answer outages;
    };
    const Case cases[] = {
        {"summary as HTML", {200, "<html></html>"}, {200, noOutages}},
        {"empty summary", {200, ""}, {200, noOutages}},
        {"summary with 204", {204, ""}, {200, noOutages}},
        {"summary missing a counter", {200, R"({"up_monitors":1})"}, {200, noOutages}},
        {"a date alone", {200, summaryBody}, {200, outageStartedAt("2026-12-16")}},
        {"a German date", {200, summaryBody}, {200, outageStartedAt("16.12.2026 10:00")}},
        {"outages null", {200, summaryBody}, {200, R"({"outages":null})"}},
        {"outages empty body", {200, summaryBody}, {200, ""}},
    };
    for (const Case &c : cases) {
        answerRefresh(c.summary, c.outages);
        const auto outcome = finish(client().organizationState());
        ASSERT_TRUE(outcome.finished) << c.what;
        EXPECT_EQ(outcome.error, APIError::unavailable) << c.what;
    }
}

namespace {

struct ReadAndTakenUp
{
    QThread *readOn = nullptr;
    QThread *takenUpOn = nullptr;
};

QCoro::Task<ReadAndTakenUp> readRecordingThreads(QByteArray body)
{
    ReadAndTakenUp threads;
    auto reading =
        readAnswer<QThread *>(std::move(body), [](const QByteArray &) { return QThread::currentThread(); });
    threads.readOn = co_await reading;
    threads.takenUpOn = QThread::currentThread();
    co_return threads;
}

} // namespace

// However small, an answer is read on the reading thread and its record taken up where it was asked for.
TEST_F(APITest, everyAnswerIsReadOffTheCallingThread)
{
    for (const QByteArray &body : {QByteArray(), QByteArray("{}"), summaryBody}) {
        const auto outcome = finish(readRecordingThreads(body));
        ASSERT_TRUE(outcome.succeeded());
        EXPECT_NE(outcome.value->readOn, QThread::currentThread()) << body.size() << " bytes";
        EXPECT_EQ(outcome.value->takenUpOn, QThread::currentThread()) << body.size() << " bytes";
    }
}

TEST_F(APITest, readsLargeAnswersAsSmallOnes)
{
    // A large answer reads to what a small one does.
    QList<Outage> rows;
    for (int i = 0; i < 1000; ++i)
        rows << outage(QByteArray::number(i).constData(), tenOClock);
    const QByteArray large = outagesAnswer(rows);
    ASSERT_GT(large.size(), 64 * 1024);

    answerRefresh({200, summaryBody}, {200, large});
    const auto outcome = finish(client().organizationState());
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.value->outages.size(), 1000);

    QByteArray unreadable = large;
    unreadable.replace("2026-12-16T10:00:00Z\"}]}", "2026-12-16\"}]}");
    answerRefresh({200, summaryBody}, {200, unreadable});
    const auto failed = finish(client().organizationState());
    ASSERT_TRUE(failed.finished);
    EXPECT_EQ(failed.error, APIError::unavailable);
}

TEST_F(APITest, theSummaryErrorWinsAndTheOutagesErrorCountsOnlyAfterIt)
{
    // The outages' 401 arrives first; the summary's 500 is still the answer.
    answerRefresh({500, "", {}, std::chrono::milliseconds(30)}, {401, ""});
    EXPECT_EQ(finish(client().organizationState()).error, APIError::unavailable);

    answerRefresh({200, summaryBody}, {401, ""});
    EXPECT_EQ(finish(client().organizationState()).error, APIError::unauthorized);

    answerRefresh({403, seatLockBody}, {200, noOutages});
    EXPECT_EQ(finish(client().organizationState()).error, APIError::seatLocked);
}

TEST_F(APITest, bothReadsAreInFlightAtOnce)
{
    answerRefresh({200, summaryBody, {}, {}, true}, {200, noOutages, {}, {}, true});
    const auto outcome = watch(client().organizationState());
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 2; }));
    EXPECT_EQ(service.openExchanges(), 2); // both arrived, neither answered
    service.release();
    ASSERT_TRUE(waitUntil([&] { return outcome->finished; }));
    EXPECT_TRUE(outcome->succeeded());
}

TEST_F(APITest, cancellingAbortsBothTransfersAndWaitsForThem)
{
    answerRefresh({200, summaryBody, {}, {}, true}, {200, noOutages, {}, {}, true});
    std::stop_source stop;
    const auto outcome = watch(client().organizationState(stop.get_token()));
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 2; }));
    stop.request_stop();
    ASSERT_TRUE(waitUntil([&] { return outcome->finished; }));
    EXPECT_EQ(outcome->error, APIError::unavailable);
    EXPECT_TRUE(waitUntil([&] { return service.openConnections() == 0; }));
}

TEST_F(APITest, aFailedSummaryStopsTheOutagesRead)
{
    answerRefresh({500, ""}, {200, noOutages, {}, {}, true});
    const auto outcome = finish(client().organizationState());
    EXPECT_EQ(outcome.error, APIError::unavailable);
    EXPECT_EQ(service.heldCount(), 1); // ended without its answer
}

TEST_F(APITest, aRefusedConnectionIsUnavailable)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    QUrl base = service.url();
    base.setPort(closed.serverPort());
    closed.close();
    EXPECT_EQ(finish(client(base).organizationState()).error, APIError::unavailable);
    EXPECT_EQ(finish(client(base).deleteDevice(QStringLiteral("d"))).error, APIError::unavailable);
}

TEST_F(APITest, buildsPathsUnderTheBasePath)
{
    answerRefresh({200, summaryBody}, {200, noOutages});
    const std::pair<QString, QString> cases[] = {
        {QString(), QStringLiteral("/v1/organization/summary")},
        {QStringLiteral("/"), QStringLiteral("/v1/organization/summary")},
        {QStringLiteral("/api"), QStringLiteral("/api/v1/organization/summary")},
        {QStringLiteral("/api/"), QStringLiteral("/api/v1/organization/summary")},
    };
    for (const auto &[basePath, expected] : cases) {
        finish(client(basePath).organizationState());
        // The two reads may arrive in either order.
        QStringList paths;
        for (const auto &request : service.requests().mid(service.requests().size() - 2))
            paths.append(request.path);
        EXPECT_TRUE(paths.contains(expected)) << qPrintable(basePath) << ": " << qPrintable(paths.join(u' '));
    }
}

TEST_F(APITest, aDeviceIdStaysOneSegment)
{
    finish(client().deleteDevice(QStringLiteral("abc123")));
    finish(client().deleteDevice(QStringLiteral("a b/c")));
    ASSERT_EQ(service.requests().size(), 2);
    EXPECT_EQ(service.requests()[0].path, QStringLiteral("/v1/devices/abc123"));
    EXPECT_EQ(service.requests()[1].path, QStringLiteral("/v1/devices/a%20b%2Fc"));
    EXPECT_EQ(service.requests()[1].method, "DELETE");
    EXPECT_FALSE(service.requests()[1].headers.contains("content-type"));
}

TEST_F(APITest, theTokenDecidesBeforeAnythingIsSent)
{
    service.answer("DELETE", QStringLiteral("/v1/devices/d"), {204, ""});

    tokenMode = TokenMode::none;
    EXPECT_EQ(finish(client().organizationState()).error, APIError::unauthorized);
    tokenMode = TokenMode::failure;
    EXPECT_EQ(finish(client().deleteDevice(QStringLiteral("d"))).error, APIError::unavailable);
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(tokenRequests, 3);

    tokenMode = TokenMode::token;
    token = QString();
    EXPECT_TRUE(finish(client().deleteDevice(QStringLiteral("d"))).succeeded());
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(service.requests()[0].headers.value("authorization"), "Bearer ");
    EXPECT_EQ(tokenRequests, 4);
}
