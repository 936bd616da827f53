#pragma once

#include "KorvaneBar/StateModel.h"
#include "Support/Answers.h"
#include "Support/Await.h"
#include "Support/FakePlatform.h"
#include "Support/FakeService.h"
#include "Support/TestRecords.h"

#include <QDateTime>
#include <QProcessEnvironment>

#include <memory>
#include <optional>
#include <ostream>

namespace korvane::bar {

inline void PrintTo(const StateModel::Phase &phase, std::ostream *out)
{
    static const char *const kinds[] = {"signedOut",  "starting", "chooseOrganization", "noOrganization",
                                        "seatLocked", "live",     "unreachable"};
    static const char *const reasons[] = {"none", "failed", "sessionEnded"};
    *out << kinds[int(phase.kind())];
    if (phase.kind() == StateModel::Phase::Kind::signedOut)
        *out << '(' << reasons[int(phase.reason())] << ')';
}

} // namespace korvane::bar

namespace korvane {

inline void PrintTo(OrbelState state, std::ostream *out)
{
    *out << rawValue(state).toStdString();
}

} // namespace korvane

namespace korvane::testing {

using namespace std::chrono_literals;
using Phase = bar::StateModel::Phase;

inline const QString summaryPath = QStringLiteral("/v1/organization/summary");
inline const QString outagesPath = QStringLiteral("/v1/outages");
inline const QByteArray noOutages = storedAnswer(u"outages/none");
inline const QByteArray upSummary = storedAnswer(u"summary/all-up");
inline const QByteArray downSummary = storedAnswer(u"summary/one-down");
inline const QByteArray seatLockBody = storedAnswer(u"problem/seat-locked");

// One open outage, acknowledged by the given person when there is one.
inline QByteArray oneOutage(std::optional<QString> acknowledgedBy = std::nullopt)
{
    return outagesAnswer(
        {OutageBuilder(QStringLiteral("o1")).named(QStringLiteral("Shop")).acknowledgedBy(acknowledgedBy)});
}

// A model over fake ports, its service a FakeService on 127.0.0.1.
class ModelRig
{
public:
    ModelRig()
    {
        environment.insert(QStringLiteral("KORVANE_API_URL"), service.url().toString());
        answer(upSummary);
    }

    bar::StateModel &start()
    {
        model = std::make_unique<bar::StateModel>(platform.ports(), environment);
        return *model;
    }

    // Starts signed in with Acme active and waits for the first refresh.
    bar::StateModel &startLive()
    {
        identity.signInAs(QStringLiteral("sess_1"), acmeOrganization);
        identity.memberships = {acmeOrganization};
        start();
        waitUntil([this] { return model->phase() == Phase::live() && polling(); });
        return *model;
    }

    void answer(QByteArray summary, QByteArray outages = noOutages, int status = 200, bool held = false)
    {
        service.answer("GET", summaryPath, {status, std::move(summary), {}, 0ms, held});
        service.answer("GET", outagesPath, {200, std::move(outages)});
    }

    void answerStatus(int status, QByteArray body = "{}", bool held = false)
    {
        answer(std::move(body), noOutages, status, held);
    }

    // Lets the poll's pause run out, which starts the next refresh.
    void nextPoll() { clock.advance(bar::StateModel::pollInterval); }

    // The next refresh, waited for until its result is applied and the poll pauses again.
    [[nodiscard]] bool refreshAgain()
    {
        const qsizetype sleeps = clock.sleepCalls();
        nextPoll();
        return waitUntil([this, sleeps] { return clock.sleepCalls() > sleeps; });
    }

    qsizetype refreshes() const { return service.requestsTo(summaryPath).size(); }

    // Exactly one poll waits its full pause: a poll is running and no other sleep is under way.
    bool polling() const
    {
        return clock.sleeperCount() == 1 &&
               clock.nextDue() == FakeClock::Duration(bar::StateModel::pollInterval);
    }
    bool notPolling() const
    {
        return waitUntil([this] { return clock.sleeperCount() == 0; });
    }

    bool reached(const Phase &phase) const
    {
        return waitUntil([this, phase] { return model->phase() == phase; });
    }

    FakeService service;
    FakePlatform platform;
    FakeClock &clock = platform.clock;
    FakeIdentityClient &identity = platform.identity;
    FakeSettingsStore &settings = platform.settings;
    QProcessEnvironment environment;
    // Last, so it goes first: the model never outlives its ports.
    std::unique_ptr<bar::StateModel> model;
};

} // namespace korvane::testing
