// Opening the panel over 100, 3,000 and 20,000 open outages, beside a plain list of 100 label rows as
// the floor; the same lists arriving while the panel is open; and what an unchanged refresh costs the
// open panel and the tray icon, in rebuilds and redraws.

#include "KorvaneBar/KorvaneBarApp.h"
#include "KorvaneBar/Panel/Footer.h"
#include "KorvaneBar/Panel/Panel.h"
#include "KorvaneBar/Panel/PanelRig.h"
#include "KorvaneBar/Panel/Status.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>
#include <chrono>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;

namespace {

constexpr int outageCount = 100;

OrganizationState withOutages(qsizetype count)
{
    return {OrganizationSummary{.upMonitors = 20, .downMonitors = count, .totalMonitors = 20 + count},
            outages(count)};
}

const OrganizationState hundredOutages = withOutages(outageCount);

// Times one opening: built, shown (which lays it out) and painted into a picture.
template <typename Make>
void timeOpening(benchmark::State &state, Make make)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::unique_ptr<QWidget> opened = make();
        opened->show();
        benchmark::DoNotOptimize(opened->grab());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        opened->close();
    }
    PanelRig::settle();
}

void openPanel(benchmark::State &state)
{
    PanelRig rig;
    rig.live(withOutages(state.range(0)));
    if (rig.model->phase() != Phase::live()) {
        state.SkipWithError("the model did not go live");
        return;
    }
    timeOpening(state, [&rig] {
        return std::make_unique<Panel>(rig.panelEnvironment(), Copy(QStringLiteral("en")));
    });
}

// The floor: a popup as wide as the panel with a scrolling list of plain label rows.
std::unique_ptr<QWidget> plainList()
{
    auto popup = std::make_unique<QWidget>(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    popup->setFixedWidth(Panel::panelWidth);
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    for (int index = 0; index < outageCount; ++index) {
        column->addWidget(new QLabel(QStringLiteral("Monitor %1").arg(index)));
        column->addWidget(new QLabel(QStringLiteral("for %1 min").arg(index)));
    }
    auto *list = new QScrollArea;
    list->setWidget(rows);
    list->setWidgetResizable(true);
    list->setFixedHeight(Status::listLimit);
    auto *layout = new QVBoxLayout(popup.get());
    layout->addWidget(list);
    return popup;
}

void openPlainList(benchmark::State &state)
{
    timeOpening(state, plainList);
}

// From the moment the model holds the new outages until the open panel is laid out and painted: the
// list arrives by a refresh, and every other refresh takes it away again.
void outagesArrive(benchmark::State &state)
{
    PanelRig rig;
    rig.live(withOutages(0));
    std::chrono::steady_clock::time_point arrived;
    // Connected before the panel's own views, so it runs first.
    QObject::connect(rig.model.get(), &StateModel::stateChanged,
                     [&arrived] { arrived = std::chrono::steady_clock::now(); });
    Panel panel(rig.panelEnvironment(), Copy(QStringLiteral("en")));
    panel.show();
    PanelRig::settle();
    std::optional<double> seconds;
    QObject::connect(rig.model.get(), &StateModel::stateChanged, &panel, [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(panel.grab());
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - arrived).count();
    });
    const auto refreshTo = [&rig, &seconds](qsizetype count) {
        seconds.reset();
        rig.answerState(withOutages(count));
        rig.nextPoll();
        return waitUntil([&seconds] { return seconds.has_value(); }, std::chrono::seconds(60));
    };
    for (auto _ : state) {
        if (!refreshTo(state.range(0))) {
            state.SkipWithError("the outages did not arrive");
            return;
        }
        state.SetIterationTime(*seconds);
        refreshTo(0);
    }
    PanelRig::settle();
}

// The application, live over 100 outages, with its tray icon and its panel open.
class OpenApplication
{
public:
    OpenApplication()
    {
        environment.insert(QStringLiteral("KORVANE_API_URL"), service.url().toString());
        service.answer("GET", summaryPath, {200, summaryAnswer(hundredOutages.summary)});
        service.answer("GET", outagesPath, {200, outagesAnswer(hundredOutages.outages)});
        platform.identity.signInAs(QStringLiteral("sess_1"), acmeOrganization);
        platform.identity.memberships = {acmeOrganization};
        app = std::make_unique<KorvaneBarApp>(platform.ports(), environment);
        platform.trayHost.appear();
    }

    bool live()
    {
        return waitUntil(
            [&] { return app->model().phase() == Phase::live() && platform.clock.sleeperCount() == 1; });
    }

    // One poll, waited for until it pauses again.
    bool refresh()
    {
        const qsizetype sleeps = platform.clock.sleepCalls();
        platform.clock.advance(StateModel::pollInterval);
        return waitUntil(
            [&] { return platform.clock.sleepCalls() > sleeps && service.openExchanges() == 0; });
    }

    int builds() const
    {
        const Panel &panel = *app->panel();
        return panel.buildCount() + qobject_cast<Status *>(panel.phaseView())->buildCount() +
               panel.footer()->buildCount();
    }

    qint64 iconKey() const { return app->trayIcon()->icon().cacheKey(); }

    FakeService service;
    FakePlatform platform;
    QProcessEnvironment environment;
    std::unique_ptr<KorvaneBarApp> app;
};

// Ten refreshes whose answers equal the state shown: the views rebuilt, the widgets made, and the
// refreshes after which the tray icon was drawn anew.
void unchangedRefresh(benchmark::State &state)
{
    OpenApplication open;
    if (!open.live()) {
        state.SkipWithError("the application did not go live");
        return;
    }
    open.app->togglePanel(QRect(0, 0, 22, 22));
    PanelRig::settle();
    const int buildsBefore = open.builds();
    const QList<QWidget *> widgets = QApplication::allWidgets();
    const QSet<QWidget *> widgetsBefore(widgets.cbegin(), widgets.cend());
    int iconRedraws = 0;
    for (auto _ : state) {
        for (int refresh = 0; refresh < 10; ++refresh) {
            const qint64 key = open.iconKey();
            if (!open.refresh()) {
                state.SkipWithError("a refresh did not finish");
                return;
            }
            PanelRig::settle();
            iconRedraws += open.iconKey() != key;
        }
    }
    int widgetsMade = 0;
    for (QWidget *widget : QApplication::allWidgets())
        widgetsMade += !widgetsBefore.contains(widget);
    state.counters["rebuilds"] = open.builds() - buildsBefore + widgetsMade;
    state.counters["iconRedraws"] = iconRedraws;
}

} // namespace

BENCHMARK(openPlainList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(20);
BENCHMARK(openPanel)
    ->Arg(outageCount)
    ->Arg(3'000)
    ->Arg(20'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(20);
BENCHMARK(outagesArrive)
    ->Arg(3'000)
    ->Arg(20'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10);
BENCHMARK(unchangedRefresh)->Iterations(1);

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
