#include "KorvaneBar/Panel/Footer.h"
#include "KorvaneBar/Panel/OrganizationList.h"
#include "KorvaneBar/Panel/PanelRig.h"
#include "KorvaneBar/Panel/Status.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;

namespace {

using Signal = void (StateModel::*)();

struct Builds
{
    int panel;
    int view;
    int footer;

    friend bool operator==(const Builds &, const Builds &) = default;
};

template <typename View>
Builds buildsOf(const PanelRig &rig)
{
    return {rig.panel->buildCount(), qobject_cast<View *>(rig.panel->phaseView())->buildCount(),
            rig.panel->footer()->buildCount()};
}

// Which views each of the model's signals rebuilds: the panel's root, the phase view, the footer.
struct SignalCase
{
    const char *name;
    Signal signal;
    bool panel;
    bool status;
    bool organizationList;
    bool footer;
};

const SignalCase signalCases[] = {
    {"phase", &StateModel::phaseChanged, true, true, false, true},
    {"state", &StateModel::stateChanged, false, true, false, true},
    {"organizations", &StateModel::organizationsChanged, false, false, true, true},
    {"organization name", &StateModel::organizationNameChanged, false, false, false, true},
    {"blink", &StateModel::lidChanged, false, false, false, false},
    {"icon state", &StateModel::orbelChanged, false, false, false, false},
    {"push problem", &StateModel::pushProblemChanged, false, false, false, true},
    {"push switch", &StateModel::pushOnChanged, false, false, false, true},
    {"delegate", &StateModel::delegateAttachedChanged, false, false, false, true},
};

template <typename View>
void expectRebuilds(PanelRig &rig, bool SignalCase::*viewReads)
{
    for (const SignalCase &each : signalCases) {
        const Builds before = buildsOf<View>(rig);
        Q_EMIT(rig.model.get()->*each.signal)();
        const Builds expected{before.panel + int(each.panel), before.view + int(each.*viewReads),
                              before.footer + int(each.footer)};
        EXPECT_EQ(buildsOf<View>(rig), expected) << each.name;
    }
}

} // namespace

TEST(Rebuilds, eachViewRebuildsOnlyForWhatItShows)
{
    PanelRig live;
    live.live({allUp, outages(2)}, {acmeOrganization, betaOrganization});
    live.open();
    expectRebuilds<Status>(live, &SignalCase::status);

    PanelRig choosing;
    choosing.choosing({acmeOrganization, betaOrganization});
    choosing.open();
    expectRebuilds<OrganizationList>(choosing, &SignalCase::organizationList);
}

TEST(Rebuilds, anUnchangedRefreshRebuildsNothing)
{
    PanelRig rig;
    rig.live({allUp, outages(2)});
    rig.open();
    const Builds before = buildsOf<Status>(rig);
    const qsizetype refreshes = rig.refreshes();

    rig.nextPoll();
    ASSERT_TRUE(waitUntil([&] { return rig.refreshes() == refreshes + 1 && rig.polling(); }));

    EXPECT_EQ(buildsOf<Status>(rig), before);
}

TEST(Rebuilds, statusFollowsAChangeBetweenLiveAndUnreachableItself)
{
    PanelRig rig;
    rig.live({allUp, outages(1)});
    rig.open();
    QWidget *status = rig.panel->phaseView();
    const Builds before = buildsOf<Status>(rig);

    rig.answerStatus(500);
    rig.nextPoll();
    ASSERT_TRUE(rig.reached(Phase::unreachable()));

    EXPECT_EQ(rig.panel->phaseView(), status);
    EXPECT_EQ(buildsOf<Status>(rig), (Builds{before.panel + 1, before.view + 1, before.footer + 1}));
}
