#include "KorvaneBar/Panel/Footer.h"

#include "KorvaneBar/AppDelegate.h"
#include "KorvaneBar/Panel/LinkButton.h"
#include "KorvaneBar/Panel/PanelRig.h"
#include "KorvaneBar/Panel/PullDownButton.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;
using Reason = StateModel::SignedOutReason;

namespace {

const Phase everyPhase[] = {Phase::signedOut(Reason::none),
                            Phase::signedOut(Reason::failed),
                            Phase::signedOut(Reason::sessionEnded),
                            Phase::starting(),
                            Phase::chooseOrganization(),
                            Phase::noOrganization(),
                            Phase::seatLocked(),
                            Phase::live(),
                            Phase::unreachable()};

// The footer's named parts that are shown.
QStringList shownParts(const PanelRig &rig)
{
    QStringList shown;
    for (const char *name :
         {"overview", "organizationMenu", "notifications", "pushNote", "launchAtLogin", "signOut", "quit"}) {
        if (rig.shows(name))
            shown.append(QLatin1StringView(name));
    }
    return shown;
}

QStringList menuTitles(const PanelRig &rig)
{
    QStringList titles;
    for (const QAction *item : rig.find<PullDownButton>("organizationMenu")->menu()->actions())
        titles.append(item->text());
    return titles;
}

} // namespace

TEST(FooterRows, followPhaseStateOrganizationsDelegateAndPushConfiguration)
{
    struct Case
    {
        Phase phase;
        bool hasState;
        qsizetype organizations;
        bool attached;
        bool configured;
        FooterRows rows;
    };
    const FooterRows none{};
    const Case cases[] = {
        {Phase::signedOut(Reason::none), false, 3, true, true, none},
        {Phase::signedOut(Reason::failed), false, 0, true, true, none},
        {Phase::signedOut(Reason::sessionEnded), false, 2, true, true, none},
        {Phase::starting(), false, 3, true, true, none},
        {Phase::starting(), true, 3, true, true, {.overview = true}},
        {Phase::chooseOrganization(), false, 3, true, false, {.organizationMenu = true, .signOut = true}},
        {Phase::chooseOrganization(),
         false,
         2,
         true,
         true,
         {.organizationMenu = true, .notifications = true, .signOut = true}},
        {Phase::noOrganization(), false, 0, true, true, {.notifications = true, .signOut = true}},
        {Phase::noOrganization(), false, 0, false, true, {.signOut = true}},
        {Phase::seatLocked(),
         false,
         2,
         true,
         true,
         {.organizationMenu = true, .notifications = true, .signOut = true}},
        {Phase::seatLocked(), false, 1, true, false, {.signOut = true}},
        {Phase::live(), true, 1, true, true, {.overview = true, .notifications = true, .signOut = true}},
        {Phase::live(), true, 2, false, true, {.overview = true, .organizationMenu = true, .signOut = true}},
        {Phase::live(), true, 2, true, false, {.overview = true, .organizationMenu = true, .signOut = true}},
        {Phase::unreachable(),
         true,
         1,
         true,
         true,
         {.overview = true, .notifications = true, .signOut = true}},
        {Phase::unreachable(), false, 3, false, false, {.organizationMenu = true, .signOut = true}},
    };
    for (const Case &each : cases) {
        EXPECT_EQ(footerRows(each.phase, each.hasState, each.organizations, each.attached,
                             [&] { return each.configured; }),
                  each.rows)
            << ::testing::PrintToString(each.phase) << " state " << each.hasState << ", "
            << each.organizations << " organizations, attached " << each.attached << ", configured "
            << each.configured;
    }
}

TEST(FooterRows, askThePushClientOnlyWhenThePhaseAndTheDelegateAllowTheRow)
{
    for (const Phase &phase : everyPhase) {
        for (const bool attached : {false, true}) {
            int asked = 0;
            footerRows(phase, true, 1, attached, [&] { return ++asked > 0; });
            EXPECT_EQ(asked, isSignedIn(phase) && attached ? 1 : 0)
                << ::testing::PrintToString(phase) << attached;
        }
    }
}

TEST(FooterRows, pushNoteNamesTheProblem)
{
    for (const Copy copy : {Copy(u"en"), Copy(u"de")}) {
        EXPECT_EQ(pushNote(std::nullopt, copy), copy.pushHint());
        EXPECT_EQ(pushNote(StateModel::PushProblem::failed, copy), copy.pushFailed());
        EXPECT_EQ(pushNote(StateModel::PushProblem::denied, copy), copy.pushDenied());
    }
}

TEST(Footer, showsWhatEachSituationOffers)
{
    struct Case
    {
        const char *name;
        std::function<void(PanelRig &)> drive;
        QStringList shown;
        QStringList menu = {};
        QString menuTitle = {};
    };
    const QStringList alwaysShown{QStringLiteral("launchAtLogin"), QStringLiteral("quit")};
    const Case cases[] = {
        {"signed out", [](PanelRig &rig) { rig.signedOut(Reason::none); }, alwaysShown},
        {"starting after a choice among several",
         [](PanelRig &rig) {
             rig.choosing({betaOrganization, acmeOrganization, gammaOrganization});
             rig.answer(upSummary, noOutages, 200, true);
             rig.model->choose({acmeOrganization.id, acmeOrganization.name});
             ASSERT_TRUE(rig.reached(Phase::starting()));
         },
         alwaysShown},
        {"live with one organization",
         [](PanelRig &rig) {
             rig.live({allUp, {}});
         },
         {QStringLiteral("overview"), QStringLiteral("launchAtLogin"), QStringLiteral("signOut"),
          QStringLiteral("quit")}},
        {"live with two organizations",
         [](PanelRig &rig) {
             rig.live({allUp, {}}, {acmeOrganization, betaOrganization});
         },
         {QStringLiteral("overview"), QStringLiteral("organizationMenu"), QStringLiteral("launchAtLogin"),
          QStringLiteral("signOut"), QStringLiteral("quit")},
         {QStringLiteral("Acme"), QStringLiteral("beta")},
         QStringLiteral("Acme")},
        {"choosing among three",
         [](PanelRig &rig) {
             rig.choosing({gammaOrganization, betaOrganization, acmeOrganization});
         },
         {QStringLiteral("organizationMenu"), QStringLiteral("launchAtLogin"), QStringLiteral("signOut"),
          QStringLiteral("quit")},
         {QStringLiteral("Acme"), QStringLiteral("beta"), QStringLiteral("Gamma")},
         QStringLiteral("Organization")},
        {"unreachable with the last state",
         [](PanelRig &rig) {
             rig.unreachable(OrganizationState{allUp, {}});
         },
         {QStringLiteral("overview"), QStringLiteral("launchAtLogin"), QStringLiteral("signOut"),
          QStringLiteral("quit")}},
        {"seat locked with two organizations",
         [](PanelRig &rig) {
             rig.seatLocked({acmeOrganization, betaOrganization});
         },
         {QStringLiteral("organizationMenu"), QStringLiteral("launchAtLogin"), QStringLiteral("signOut"),
          QStringLiteral("quit")},
         {QStringLiteral("Acme"), QStringLiteral("beta")},
         QStringLiteral("Acme")},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        PanelRig rig;
        // Push configured and the row still absent: no delegate is attached.
        rig.pushConfigured = true;
        each.drive(rig);
        rig.open();
        EXPECT_EQ(shownParts(rig), each.shown);
        if (!each.menu.isEmpty()) {
            EXPECT_EQ(menuTitles(rig), each.menu);
            EXPECT_EQ(rig.find<PullDownButton>("organizationMenu")->title(), each.menuTitle);
        }
    }
}

TEST(Footer, menuTitlesShowNamesVerbatim)
{
    PanelRig rig;
    rig.live({allUp, {}}, {acmeOrganization, Organization{QStringLiteral("org_rd"), QStringLiteral("R&D")}});
    rig.open();
    const QList<QAction *> items = rig.find<PullDownButton>("organizationMenu")->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    // A single "&" would mark a keyboard shortcut and vanish from the menu.
    EXPECT_EQ(items.at(1)->text(), QStringLiteral("R&&D"));
}

TEST(Footer, launchAtLoginShowsTheLoginItemAndTurnsItOnAndOff)
{
    PanelRig rig;
    rig.platform.loginItem.enabled = true;
    rig.signedOut(Reason::none);
    rig.open();
    auto *box = rig.find<QCheckBox>("launchAtLogin");
    EXPECT_TRUE(box->isChecked());

    box->click();
    EXPECT_FALSE(rig.platform.loginItem.enabled);
    box->click();
    EXPECT_TRUE(rig.platform.loginItem.enabled);
    EXPECT_EQ(rig.platform.loginItem.calls, (QList<bool>{false, true}));
}

TEST(Footer, aFailedLoginItemCallPutsTheBoxBackToTheItemsRealState)
{
    for (const bool enabledBefore : {false, true}) {
        PanelRig rig;
        rig.platform.loginItem.enabled = enabledBefore;
        rig.platform.loginItem.failing = true;
        rig.signedOut(Reason::none);
        rig.open();
        auto *box = rig.find<QCheckBox>("launchAtLogin");

        box->click();
        EXPECT_EQ(box->isChecked(), enabledBefore);
        // The reset is a change too: it asks once more for what the box now shows.
        EXPECT_EQ(rig.platform.loginItem.calls, (QList<bool>{!enabledBefore, enabledBefore}));
    }
}

TEST(Footer, keepsItsLaunchAtLoginValueAcrossPhases)
{
    PanelRig rig;
    rig.signedOut(Reason::none);
    rig.open();
    rig.find<QCheckBox>("launchAtLogin")->click();
    ASSERT_TRUE(rig.platform.loginItem.enabled);
    rig.platform.loginItem.enabled = false; // changed behind the panel's back

    rig.identity.signInOutcome = FakeIdentityClient::SignedIn{QStringLiteral("sess_1"), acmeOrganization};
    rig.identity.memberships = {acmeOrganization};
    rig.model->signIn();
    ASSERT_TRUE(rig.reached(Phase::live()));
    rig.settle();
    EXPECT_TRUE(rig.find<QCheckBox>("launchAtLogin")->isChecked());
}

TEST(Footer, theNotificationsBoxSwitchesPushAndShowsTheStoredState)
{
    PanelRig rig;
    QTemporaryDir resources;
    QFile configuration(QDir(resources.path()).filePath(QStringLiteral("push-messaging.json")));
    ASSERT_TRUE(configuration.open(QIODevice::WriteOnly));
    rig.platform.application.resources = resources.path();
    rig.live({allUp, {}});
    AppDelegate delegate(rig.platform.ports());
    delegate.model = rig.model.get();
    delegate.launched();
    rig.pushConfigured = delegate.pushConfigured();
    rig.platform.notifications.held = true;
    rig.open();
    ASSERT_TRUE(rig.shows("notifications"));
    auto *box = rig.find<QCheckBox>("notifications");
    EXPECT_FALSE(box->isChecked());

    box->click();

    // On only once permission is granted and the switch is stored.
    EXPECT_EQ(rig.platform.notifications.authorizationRequests, 1);
    EXPECT_FALSE(box->isChecked());
    rig.platform.notifications.answer(true);
    ASSERT_TRUE(waitUntil([&] { return box->isChecked(); }));
    EXPECT_TRUE(rig.model->pushOn());

    box->click();

    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(rig.model->pushOn());
    EXPECT_EQ(rig.settings.boolean(QStringLiteral("push.on")), false);
}
