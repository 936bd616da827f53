// The whole application through ten thousand polls on a fake clock, its service changing its answer
// every few polls, with sign-outs, sign-ins, wakes and an opened panel mixed in. Afterwards nothing
// may be left over, and resident memory may not have grown after the warm-up.

#include "KorvaneBar/KorvaneBarApp.h"
#include "KorvaneBar/ModelRig.h"

#include <QApplication>
#include <QFile>
#include <QNetworkReply>

#include <gtest/gtest.h>
#include <malloc.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;

namespace {

constexpr int cycles = 10'000;
constexpr int warmUp = 1'000;
constexpr qint64 allowedGrowth = 2 * 1024 * 1024;

// AddressSanitizer holds freed memory in quarantine on purpose, so resident memory tells nothing of
// leaks there; its leak checker does that job in that build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool residentMemoryTellsLeaks = false;
#else
constexpr bool residentMemoryTellsLeaks = true;
#endif

// What the service answers, each for a few polls in turn.
struct Scene
{
    int status;
    QByteArray summary;
    QByteArray outages;
};

const Scene scenes[] = {
    {200, upSummary, noOutages},
    {200, downSummary, oneOutage()},
    {200, downSummary, oneOutage(QStringLiteral("Mara"))},
    {500, "{}", noOutages},
    {200, summaryAnswer({.upMonitors = 7, .totalMonitors = 7}), noOutages},
    {403, seatLockBody, noOutages},
};
constexpr int pollsPerScene = 3;

// What happens besides the poll, by the cycle's number.
bool wakes(int cycle)
{
    return cycle % 97 == 0;
}
bool signsOutAndIn(int cycle)
{
    return cycle % 251 == 0;
}
bool opensPanel(int cycle)
{
    return cycle % 50 == 10;
}
bool closesPanel(int cycle)
{
    return cycle % 50 == 12;
}

// Resident memory, once the allocator has handed back what it keeps free.
qint64 residentBytes()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

class Soak
{
public:
    Soak()
    {
        environment.insert(QStringLiteral("KORVANE_API_URL"), service.url().toString());
        show(scenes[0]);
        platform.identity.signInAs(QStringLiteral("sess_1"), acmeOrganization);
        platform.identity.memberships = {acmeOrganization};
        platform.identity.signInOutcome =
            FakeIdentityClient::SignedIn{QStringLiteral("sess_1"), acmeOrganization};
        app = std::make_unique<KorvaneBarApp>(platform.ports(), environment);
        platform.trayHost.appear();
    }

    void show(const Scene &scene)
    {
        service.answer("GET", summaryPath, {scene.status, scene.summary});
        service.answer("GET", outagesPath, {200, scene.outages});
    }

    // The first poll has its result and waits for its next turn, in step with the cycles.
    bool started()
    {
        if (!waitUntil(
                [&] { return app->model().phase() == Phase::live() && platform.clock.sleeperCount() == 1; }))
            return false;
        platform.clock.advance(std::chrono::seconds(1));
        return true;
    }

    // Runs what starts a refresh and waits until its result is applied, its blink is over and the
    // one poll waits for its next turn.
    template <typename Start>
    bool refreshAfter(Start start)
    {
        const qsizetype sleeps = platform.clock.sleepCalls();
        start();
        if (!waitUntil([&] { return platform.clock.sleepCalls() > sleeps && service.openExchanges() == 0; }))
            return false;
        platform.clock.advance(std::chrono::seconds(1));
        return waitUntil([&] {
            return platform.clock.sleeperCount() == 1 && platform.clock.nextDue() > std::chrono::seconds(58);
        });
    }

    // One poll, and whatever else happens in the cycle; false when something did not finish.
    bool run(int cycle)
    {
        show(scenes[(cycle / pollsPerScene) % std::size(scenes)]);
        if (!refreshAfter([&] { platform.clock.advance(std::chrono::seconds(59)); }))
            return false;
        if (wakes(cycle) && !refreshAfter([&] { platform.wake.wake(); }))
            return false;
        if (signsOutAndIn(cycle) && !signOutAndIn())
            return false;
        if (opensPanel(cycle) || closesPanel(cycle))
            app->togglePanel(QRect(0, 0, 22, 22));
        return true;
    }

    bool signOutAndIn()
    {
        app->model().signOut();
        if (!waitUntil([&] {
                return app->model().phase().kind() == Phase::Kind::signedOut &&
                       platform.clock.sleeperCount() == 0;
            }))
            return false;
        return refreshAfter([&] { app->model().signIn(); });
    }

    // The history the fakes keep is no leak of the application.
    void forgetHistory()
    {
        service.forgetRequests();
        platform.identity.forgetCalls();
    }

    qsizetype liveReplies() const { return platform.network.findChildren<QNetworkReply *>().size(); }

    FakeService service;
    FakePlatform platform;
    QProcessEnvironment environment;
    std::unique_ptr<KorvaneBarApp> app;
};

} // namespace

TEST(SoakTest, tenThousandPollsLeaveNothingBehindAndDoNotGrow)
{
    Soak soak;
    ASSERT_TRUE(soak.started());

    qint64 residentAfterWarmUp = 0;
    qsizetype widgetsAfterWarmUp = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        ASSERT_TRUE(soak.run(cycle)) << "cycle " << cycle;
        soak.forgetHistory();
        if (cycle == warmUp) {
            ASSERT_EQ(soak.app->panel(), nullptr);
            residentAfterWarmUp = residentBytes();
            widgetsAfterWarmUp = QApplication::allWidgets().size();
        }
    }

    ASSERT_TRUE(waitUntil([&] { return soak.app->panel() == nullptr; }));
    EXPECT_EQ(soak.liveReplies(), 0);
    EXPECT_EQ(soak.platform.clock.sleeperCount(), 1) << "tasks besides the one poll wait on the clock";
    EXPECT_EQ(soak.platform.identity.waiting(), 0);
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsAfterWarmUp);
    const qint64 growth = residentBytes() - residentAfterWarmUp;
    if (residentMemoryTellsLeaks) {
        EXPECT_LT(growth, allowedGrowth) << "from " << residentAfterWarmUp << " bytes";
    }
    RecordProperty("residentGrowthBytes", QByteArray::number(growth).constData());

    soak.app.reset();
    EXPECT_TRUE(waitUntil([&] { return soak.platform.clock.sleeperCount() == 0; }))
        << "a task outlived the application";
    EXPECT_EQ(soak.liveReplies(), 0);
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
}
