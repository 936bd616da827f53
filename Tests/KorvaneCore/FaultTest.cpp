#include "API/API.h"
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

const QByteArray summaryBody =
    R"({"up_monitors":2,"down_monitors":0,"unavailable_monitors":0,"paused_monitors":0,)"
    R"("total_monitors":2,"up_scheduled_tasks":0,"down_scheduled_tasks":0})";
const QByteArray noOutages = R"({"outages":[]})";

QCoro::Task<std::optional<QString>> someToken()
{
    co_return std::optional<QString>(QStringLiteral("token"));
}

class FaultTest : public ::testing::Test
{
protected:
    API client(std::chrono::milliseconds transferTimeout = API::defaultTransferTimeout)
    {
        return API(service.url(), &network, someToken, transferTimeout);
    }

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
    QList<BrokenAnswer> cases = brokenAnswers(summaryBody);
    cases.append({"stalled server", {200, summaryBody, {}, {}, false, Fault::stall}});
    for (const BrokenAnswer &c : cases) {
        answerSummary(c.answer);
        // A short transfer timeout for the stalled server alone, so it is given up on without a long
        // wait while a busy machine still gets every other answer in time.
        const bool stalls = c.answer.fault == Fault::stall;
        const auto broken = finish(client(stalls ? 200ms : API::defaultTransferTimeout).organizationState());
        ASSERT_TRUE(broken.finished) << c.what;
        EXPECT_EQ(broken.error, APIError::unavailable) << c.what;

        answerSummary({200, summaryBody});
        EXPECT_TRUE(finish(client().organizationState()).succeeded()) << c.what << ": no recovery";
    }
}

TEST_F(FaultTest, aSlowTrickleStillArrives)
{
    answerSummary({200, summaryBody, {}, {}, false, Fault::trickle});
    const auto outcome = finish(client().organizationState());
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.value->summary.totalMonitors, 2);
}
