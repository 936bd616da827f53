#include "KorvaneCore/API/API.h"
#include "Support/Answers.h"
#include "Support/Await.h"
#include "Support/BrokenAnswers.h"
#include "Support/FakeService.h"

#include <QNetworkAccessManager>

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

class FaultTest : public ::testing::Test
{
protected:
    API client(TransferBounds bounds = {}) { return API(service.url(), &network, someToken, bounds); }

    void answerSummary(Answer answer)
    {
        service.answer("GET", QStringLiteral("/v1/organization/summary"), std::move(answer));
        service.answer("GET", QStringLiteral("/v1/outages"), {200, noOutages});
    }

    FakeService service;
    QNetworkAccessManager network;
};

} // namespace

TEST_F(FaultTest, everyBrokenAnswerIsUnavailableAndTheNextCallRecovers)
{
    struct Case
    {
        BrokenAnswer broken;
        TransferBounds bounds = {};
    };
    QList<Case> cases;
    for (const BrokenAnswer &broken : brokenAnswers(summaryBody))
        cases.append(Case{broken});
    // Only a bound of the client's ends these, so the time bounds are short here and the test is not
    // held up, while a busy machine still gets every other answer in time.
    cases.append(
        {{"stalled server", {200, summaryBody, {}, {}, false, Fault::stall}}, {.inactivity = 200ms}});
    const QByteArray longSummary = summaryBody.chopped(1) + QByteArray(64 * 1024, ' ') + '}';
    cases.append(
        Case{{"a trickle that outlasts the exchange", {200, longSummary, {}, {}, false, Fault::trickle}},
             {.wholeExchange = 200ms}});
    cases.append(Case{{"an endless answer", {200, {}, {}, {}, false, Fault::endless}}});
    for (const Case &c : cases) {
        answerSummary(c.broken.answer);
        const auto broken = finish(client(c.bounds).organizationState());
        ASSERT_TRUE(broken.finished) << c.broken.what;
        EXPECT_EQ(broken.error, APIError::unavailable) << c.broken.what;

        answerSummary({200, summaryBody});
        EXPECT_TRUE(finish(client().organizationState()).succeeded()) << c.broken.what << ": no recovery";
    }
}

TEST_F(FaultTest, aSlowTrickleStillArrives)
{
    answerSummary({200, summaryBody, {}, {}, false, Fault::trickle});
    const auto outcome = finish(client().organizationState());
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.value->summary.totalMonitors, 2);
}

// The bearer token goes to the service's own origin only: a redirect elsewhere, another scheme or
// port included, is refused before anything is sent there; one within the origin is followed.
TEST_F(FaultTest, aRedirectIsFollowedOnlyWithinTheOrigin)
{
    FakeService elsewhere;
    elsewhere.setFallback([](const FakeService::Request &) { return Answer{200, summaryBody}; });
    service.answer("GET", QStringLiteral("/moved/summary"), {200, summaryBody});
    const QString summaryPath = QStringLiteral("/v1/organization/summary");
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
