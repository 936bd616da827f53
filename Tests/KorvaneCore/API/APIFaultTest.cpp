#include "KorvaneCore/API/API.h"
#include "Support/Answers.h"
#include "Support/Await.h"
#include "Support/BrokenAnswers.h"
#include "Support/FakeClock.h"
#include "Support/FakeService.h"
#include "Support/FakeTransferTimers.h"
#include "Support/LogCapture.h"

#include <QChildEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::testing;
using Answer = FakeService::Answer;
using Fault = FakeService::Fault;
using namespace std::chrono_literals;

namespace {

const QByteArray summaryBody = storedAnswer(u"summary/all-up");
const QByteArray noOutages = storedAnswer(u"outages/none");

QCoro::Task<std::optional<QString>> someToken()
{
    co_return std::optional<QString>(QStringLiteral("token"));
}

class APIFaultTest : public ::testing::Test
{
protected:
    API client(TransferBounds bounds = {}) { return API(service.url(), &network, someToken, bounds); }

    void answerSummary(Answer answer)
    {
        service.answer("GET", summaryPath, std::move(answer));
        service.answer("GET", QStringLiteral("/v1/outages"), {200, noOutages});
    }

    const QString summaryPath = QStringLiteral("/v1/organization/summary");
    FakeService service;
    QNetworkAccessManager network;
    FakeClock clock;
    FakeTransferTimers timers{clock};
};

} // namespace

// Every broken answer ends in unavailable. The time bounds run on the fake clock: a case that only a
// time bound ends passes its bound once its request has arrived, and no other case can lean on one.
TEST_F(APIFaultTest, everyBrokenAnswerIsUnavailableAndTheNextCallRecovers)
{
    struct Case
    {
        BrokenAnswer broken;
        TransferBounds bounds = {};
        std::chrono::milliseconds passing = 0ms; // the time that passes once the request is there
    };
    QList<Case> cases;
    for (const BrokenAnswer &broken : brokenAnswers(summaryBody))
        cases.append(Case{broken});
    // Each bound is shorter than the other, so that the one under test is the one that ends it.
    cases.append({{"stalled server", {200, summaryBody, {}, {}, false, Fault::stall}},
                  {.inactivity = 5s, .wholeExchange = 60s},
                  5s});
    const QByteArray longSummary = summaryBody.chopped(1) + QByteArray(64 * 1024, ' ') + '}';
    cases.append({{"a trickle that outlasts the exchange", {200, longSummary, {}, {}, false, Fault::trickle}},
                  {.inactivity = 20s, .wholeExchange = 5s},
                  5s});
    cases.append(Case{{"an endless answer", {200, {}, {}, {}, false, Fault::endless}}});
    for (Case c : cases) {
        answerSummary(c.broken.answer);
        c.bounds.timers = &timers;
        const qsizetype asked = service.requestsTo(summaryPath).size();
        auto reading = client(c.bounds).organizationState();
        if (c.passing > 0ms) {
            ASSERT_TRUE(waitUntil([&] { return service.requestsTo(summaryPath).size() > asked; }))
                << c.broken.what;
            clock.advance(c.passing);
        }
        const auto broken = finish(std::move(reading));
        ASSERT_TRUE(broken.finished) << c.broken.what;
        EXPECT_EQ(broken.error, APIError::unavailable) << c.broken.what;

        answerSummary({200, summaryBody});
        EXPECT_TRUE(finish(client().organizationState()).succeeded()) << c.broken.what << ": no recovery";
    }
}

// An answer whose head never ends holds nothing: the whole exchange's bound, counted from the request
// while bytes keep coming, ends it and closes its connection, and the next requests, to this service
// and to another origin, go out and are answered.
TEST_F(APIFaultTest, anEndlessHeadIsCutByItsBoundAndTheNextRequestsGoOut)
{
    const Fault endlessHeads[] = {Fault::endlessStatusLine,     Fault::endlessHeaderLine,
                                  Fault::endlessHeaderLines,    Fault::endlessChunkSize,
                                  Fault::endlessChunkExtension, Fault::endlessInterimAnswers};
    constexpr qint64 flood = 4 * 1024 * 1024;
    FakeService otherOrigin;
    otherOrigin.answer("GET", summaryPath, {200, summaryBody});
    otherOrigin.answer("GET", QStringLiteral("/v1/outages"), {200, noOutages});
    for (const Fault fault : endlessHeads) {
        const int which = int(fault);
        answerSummary({200, summaryBody, {}, {}, false, fault});
        const qsizetype asked = service.requestsTo(summaryPath).size();
        const auto reading = watch(client({.timers = &timers}).organizationState());
        ASSERT_TRUE(waitUntil([&] { return service.requestsTo(summaryPath).size() > asked; })) << which;
        // The bound passes once the head pours in, unless the client has refused it already.
        const qint64 poured = service.pouredBytes();
        ASSERT_TRUE(waitUntil([&] { return service.pouredBytes() > poured + flood || reading->finished; }))
            << which;
        clock.advance(TransferBounds{}.wholeExchange);
        ASSERT_TRUE(waitUntil([&] { return reading->finished; })) << which;
        EXPECT_EQ(reading->error, APIError::unavailable) << which;
        EXPECT_TRUE(waitUntil([&] { return service.openConnections() == 0; }))
            << which << ": still connected";

        EXPECT_TRUE(finish(API(otherOrigin.url(), &network, someToken).organizationState()).succeeded())
            << which << ": nothing goes out to another origin";
        answerSummary({200, summaryBody});
        EXPECT_TRUE(finish(client().organizationState()).succeeded()) << which << ": nothing goes out";
    }
}

// The largest answer read is 8 MiB: one of exactly that size is read, one byte more is refused.
TEST_F(APIFaultTest, anAnswerAtTheBoundIsReadAndOneByteMoreIsRefused)
{
    constexpr qsizetype largestAnswer = 8 * 1024 * 1024;
    const auto outagesOfSize = [](qsizetype size) {
        const QByteArray start = R"({"outages":[)";
        const QByteArray end = "]}";
        return start + QByteArray(size - start.size() - end.size(), ' ') + end;
    };
    service.answer("GET", summaryPath, {200, summaryBody});
    service.answer("GET", QStringLiteral("/v1/outages"), {200, outagesOfSize(largestAnswer)});
    EXPECT_TRUE(finish(client().organizationState()).succeeded()) << "an answer at the bound is refused";

    service.answer("GET", QStringLiteral("/v1/outages"), {200, outagesOfSize(largestAnswer + 1)});
    const auto refused = finish(client().organizationState());
    ASSERT_TRUE(refused.finished);
    EXPECT_EQ(refused.error, APIError::unavailable) << "an answer past the bound is read";
}

TEST_F(APIFaultTest, aSlowTrickleStillArrives)
{
    answerSummary({200, summaryBody, {}, {}, false, Fault::trickle});
    const auto outcome = finish(client().organizationState());
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.value->summary.totalMonitors, 2);
}

// The bearer token goes to the service's own origin only: a redirect elsewhere, another scheme or
// port included, is refused before anything is sent there; one within the origin is followed.
TEST_F(APIFaultTest, aRedirectIsFollowedOnlyWithinTheOrigin)
{
    FakeService elsewhere;
    elsewhere.setFallback([](const FakeService::Request &) { return Answer{200, summaryBody}; });
    service.answer("GET", QStringLiteral("/moved/summary"), {200, summaryBody});
    QUrl otherScheme = service.url(summaryPath);
    otherScheme.setScheme(QStringLiteral("https"));
    struct Case
    {
        int status;
        QUrl target;
        bool followed;
    };
    const Case cases[] = {
        {301, elsewhere.url(summaryPath), false},
        {302, elsewhere.url(summaryPath), false},
        {303, elsewhere.url(summaryPath), false},
        {307, elsewhere.url(summaryPath), false},
        {308, elsewhere.url(summaryPath), false},
        {302, otherScheme, false},
        {302, service.url(QStringLiteral("/moved/summary")), true},
    };
    for (const Case &c : cases) {
        answerSummary({c.status, {}, {{"Location", c.target.toEncoded()}}});
        const auto outcome = finish(client().organizationState());
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.succeeded(), c.followed) << c.status << " to " << c.target.toString().toStdString();
        if (!c.followed) {
            EXPECT_EQ(outcome.error, APIError::unavailable);
        }
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    const QList<FakeService::Request> moved = service.requestsTo(QStringLiteral("/moved/summary"));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.at(0).headers.value("authorization"), "Bearer token");
}

namespace {

// Stops the calls the moment any reply of the session reports an error, as a wake that lands between
// an error answer's arrival and its end does. A new child is not fully made yet, so it is looked at
// once the event loop turns, long before any answer can arrive.
class StopOnError final : public QObject
{
public:
    StopOnError(QObject &session, std::stop_source &stopping)
        : m_stopping(stopping)
    {
        session.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            QPointer<QObject> child = static_cast<QChildEvent *>(event)->child();
            QMetaObject::invokeMethod(
                this,
                [this, child] {
                    if (auto *reply = qobject_cast<QNetworkReply *>(child.data()))
                        connect(reply, &QNetworkReply::errorOccurred, this,
                                [this] { m_stopping.request_stop(); });
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::stop_source &m_stopping;
};

} // namespace

// A reply that has its error but has not ended yet is not aborted again: Qt warns once per such abort.
TEST_F(APIFaultTest, aStopWhileAnErrorAnswerArrivesLeavesQtQuiet)
{
    service.answer("GET", summaryPath, {500, "{}"});
    service.answer("GET", QStringLiteral("/v1/outages"), {500, "{}"});
    std::stop_source stopping;
    const StopOnError stopOnError(network, stopping);
    const LogCapture log;
    const auto outcome = finish(client().organizationState(stopping.get_token()));
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.error, APIError::unavailable);
    for (const QString &message : LogCapture::messages())
        EXPECT_FALSE(message.contains(u"must only be called once")) << message.toStdString();
}
