#include "KorvaneBar/Panel/LinkButton.h"
#include "KorvaneBar/Panel/OrganizationList.h"
#include "KorvaneBar/Panel/OutageList.h"
#include "KorvaneBar/Panel/PanelRig.h"
#include "KorvaneBar/Panel/PullDownButton.h"
#include "KorvaneBar/Panel/Status.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;
using Call = FakeIdentityClient::Call;
using Reason = StateModel::SignedOutReason;

namespace {

const QUrl acmeOverview(webBase + QStringLiteral("app/o/org_acme/monitors"));

void click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
}

QStringList activations(const FakeIdentityClient &identity)
{
    QStringList organizations;
    for (const FakeIdentityClient::Record &record : identity.calls()) {
        if (record.call == Call::setActiveOrganization)
            organizations.append(record.arguments.at(1));
    }
    return organizations;
}

} // namespace

TEST(Clicks, aRowOpensItsOutagePageOfTheOrganizationActiveAtTheClick)
{
    PanelRig rig;
    rig.live({allUp,
              {outage(QStringLiteral("out_7"), QStringLiteral("Shop"), 5),
               outage(QStringLiteral("out_8"), QStringLiteral("Blog"), 4)}});
    rig.open();
    const OutageList &list = qobject_cast<Status *>(rig.panel->phaseView())->outageList();
    const QRect second = list.rowRect(1);

    // Clicked in its padding, away from the texts.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.topLeft() + QPoint(3, 3));
    rig.identity.active.reset();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.rowRect(0).center());

    EXPECT_EQ(rig.platform.urls.opened,
              (QList<QUrl>{QUrl(webBase + QStringLiteral("app/o/org_acme/outages/out_8")), QUrl(webBase)}));
}

// The list is one stop in the tab order; the arrows move along it and Return, Enter or Space open
// the focused row's page.
TEST(Clicks, theKeyboardOpensTheFocusedRow)
{
    PanelRig rig;
    rig.live({allUp, outages(3)});
    Panel &panel = rig.open();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    OutageList &list = qobject_cast<Status *>(rig.panel->phaseView())->outageList();
    list.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list.hasFocus());

    QTest::keyClick(&list, Qt::Key_Return);
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Space);
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Enter);

    const QString outagePage = webBase + QStringLiteral("app/o/org_acme/outages/");
    EXPECT_EQ(rig.platform.urls.opened, (QList<QUrl>{QUrl(outagePage + QStringLiteral("out_0")),
                                                     QUrl(outagePage + QStringLiteral("out_1")),
                                                     QUrl(outagePage + QStringLiteral("out_2"))}));
}

TEST(Clicks, theOverviewLinksOpenTheOverview)
{
    struct Case
    {
        const char *name;
        std::function<void(PanelRig &)> drive;
        const char *link;
        QUrl opened;
    };
    const Case cases[] = {
        {"footer",
         [](PanelRig &rig) {
             rig.live({allUp, {}});
         },
         "overview", acmeOverview},
        {"no organization", [](PanelRig &rig) { rig.noOrganization(); }, "link", QUrl(webBase)},
        {"seat locked", [](PanelRig &rig) { rig.seatLocked(); }, "link", acmeOverview},
    };
    for (const Case &each : cases) {
        PanelRig rig;
        each.drive(rig);
        rig.open();
        click(rig.find(each.link));
        EXPECT_EQ(rig.platform.urls.opened, QList<QUrl>{each.opened}) << each.name;
    }
}

TEST(Clicks, organizationButtonsChooseTheirOwnOrganizationEvenUnderTheSameName)
{
    const Organization first{QStringLiteral("org_1"), QStringLiteral("Twin")};
    const Organization second{QStringLiteral("org_2"), QStringLiteral("Twin")};
    PanelRig rig;
    rig.choosing({first, second});
    // The list stays while the activations wait.
    rig.identity.held.insert(Call::setActiveOrganization);
    rig.open();
    const QList<LinkButton *> buttons = qobject_cast<OrganizationList *>(rig.panel->phaseView())->buttons();
    ASSERT_EQ(buttons.size(), 2);

    click(buttons.at(1));
    click(buttons.at(0));
    ASSERT_EQ(rig.identity.waiting(), 2);

    EXPECT_EQ(activations(rig.identity), (QStringList{QStringLiteral("org_2"), QStringLiteral("org_1")}));
    rig.identity.held.clear();
    rig.identity.release();
    EXPECT_TRUE(waitUntil([&] { return rig.identity.waiting() == 0; }));
}

TEST(Clicks, aMenuItemChoosesItsOrganization)
{
    PanelRig rig;
    rig.live({allUp, {}}, {acmeOrganization, betaOrganization});
    rig.open();

    rig.find<PullDownButton>("organizationMenu")->menu()->actions().at(1)->trigger();

    EXPECT_EQ(activations(rig.identity), QStringList{betaOrganization.id});
    EXPECT_TRUE(rig.reached(Phase::live()));
}

TEST(Clicks, thePullDownOpensItsMenuUnderItself)
{
    PanelRig rig;
    rig.live({allUp, {}}, {acmeOrganization, betaOrganization});
    rig.open();
    auto *pullDown = rig.find<PullDownButton>("organizationMenu");

    click(pullDown);

    ASSERT_TRUE(waitUntil([&] { return pullDown->menu()->isVisible(); }));
    EXPECT_EQ(pullDown->menu()->pos(), pullDown->mapToGlobal(QPoint(0, pullDown->height())));
    pullDown->menu()->close();
}

TEST(Clicks, signOutSignsOut)
{
    PanelRig rig;
    rig.live({allUp, {}});
    rig.open();

    click(rig.find("signOut"));

    EXPECT_EQ(rig.identity.count(Call::signOut), 1);
    EXPECT_TRUE(rig.reached(Phase::signedOut(Reason::none)));
}

TEST(Clicks, theSignInButtonAndTheReturnKeyBothSignIn)
{
    PanelRig rig;
    rig.signedOut(Reason::none);
    Panel &panel = rig.open();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));

    click(rig.find("signIn"));
    ASSERT_TRUE(rig.reached(Phase::signedOut(Reason::failed)));
    rig.settle();
    QTest::keyClick(&panel, Qt::Key_Return);

    EXPECT_EQ(rig.identity.count(Call::signIn), 2);
    EXPECT_EQ(rig.platform.application.broughtToFront, 2);
}

TEST(Clicks, quitQuits)
{
    PanelRig rig;
    rig.signedOut(Reason::none);
    rig.open();

    click(rig.find("quit"));

    EXPECT_EQ(rig.platform.application.quitRequests, 1);
}
