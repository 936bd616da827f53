#include "KorvaneBar/Panel/Footer.h"
#include "KorvaneBar/Panel/LinkButton.h"
#include "KorvaneBar/Panel/OrganizationList.h"
#include "KorvaneBar/Panel/PanelRig.h"
#include "KorvaneBar/Panel/Status.h"
#include "KorvaneBar/Panel/StatusDot.h"
#include "KorvaneBar/Panel/Style.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>

#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;
using Reason = StateModel::SignedOutReason;

namespace {

using Texts = std::map<std::string, std::string>;
using Expect = std::function<Texts(const Copy &)>;

// The phase view's named parts that are shown, with their texts ("" for parts without text).
Texts shownParts(const PanelRig &rig)
{
    Texts parts;
    QWidget *view = rig.panel->phaseView();
    for (QWidget *part : view->findChildren<QWidget *>()) {
        if (part->objectName().isEmpty() || part->objectName().startsWith(u"qt_") ||
            !part->isVisibleTo(rig.panel.get()))
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(part))
            text = label->text();
        else if (auto *link = qobject_cast<LinkButton *>(part))
            text = link->title();
        else if (auto *button = qobject_cast<QAbstractButton *>(part))
            text = button->text();
        parts[part->objectName().toStdString()] = text.toStdString();
    }
    return parts;
}

std::string text(const QString &value)
{
    return value.toStdString();
}

struct PhaseCase
{
    const char *name;
    std::function<void(PanelRig &)> drive;
    Expect parts;
    // Status only: the dot's state and the outage list's height.
    std::optional<OrbelState> dot = std::nullopt;
    int listHeight = 0;
};

OrganizationState stateWith(OrganizationSummary summary, qsizetype outageCount)
{
    return OrganizationState{summary, outages(outageCount)};
}

const OrganizationSummary downWithoutOutage{
    .upMonitors = 3, .downMonitors = 1, .totalMonitors = 4, .downScheduledTasks = 2};
const OrganizationSummary unavailableOnly{.upMonitors = 3, .unavailableMonitors = 2, .totalMonitors = 5};
const OrganizationSummary downAndUnavailable{
    .upMonitors = 2, .downMonitors = 1, .unavailableMonitors = 1, .totalMonitors = 4};

Texts header(const Copy &copy, const OrganizationState &state, const QString &caption)
{
    return {{"dot", ""}, {"headline", text(copy.headline(state))}, {"caption", text(caption)}};
}

Texts withList(Texts parts)
{
    parts["outageDivider"] = "";
    parts["outageList"] = "";
    return parts;
}

Texts with(Texts parts, const char *name, const QString &value)
{
    parts[name] = text(value);
    return parts;
}

const PhaseCase phaseCases[] = {
    {"starting", [](PanelRig &rig) { rig.starting(); },
     [](const Copy &) {
         return Texts{{"progress", ""}};
     }},
    {"signed out", [](PanelRig &rig) { rig.signedOut(Reason::none); },
     [](const Copy &copy) {
         return Texts{{"title", text(copy.signInTitle())},
                      {"subtitle", text(copy.signInHint())},
                      {"signIn", text(copy.signIn())}};
     }},
    {"sign-in failed", [](PanelRig &rig) { rig.signedOut(Reason::failed); },
     [](const Copy &copy) {
         return Texts{{"title", text(copy.signInTitle())},
                      {"subtitle", text(copy.signInFailed())},
                      {"signIn", text(copy.signIn())}};
     }},
    {"session ended", [](PanelRig &rig) { rig.signedOut(Reason::sessionEnded); },
     [](const Copy &copy) {
         return Texts{{"title", text(copy.signInTitle())},
                      {"subtitle", text(copy.signedOutAgain())},
                      {"signIn", text(copy.signIn())}};
     }},
    {"choose organization",
     [](PanelRig &rig) {
         rig.choosing({gammaOrganization, acmeOrganization, alphaOrganization});
     },
     [](const Copy &copy) {
         return Texts{{"headline", text(copy.chooseOrganization())}};
     }},
    {"no organization", [](PanelRig &rig) { rig.noOrganization(); },
     [](const Copy &copy) {
         return Texts{{"text", text(copy.noOrganization())}, {"link", text(copy.openWebApp())}};
     }},
    {"seat locked", [](PanelRig &rig) { rig.seatLocked(); },
     [](const Copy &copy) {
         return Texts{{"text", text(copy.seatLocked())}, {"link", text(copy.openWebApp())}};
     }},
    {"live, all up", [](PanelRig &rig) { rig.live(stateWith(allUp, 0)); },
     [](const Copy &copy) { return header(copy, stateWith(allUp, 0), copy.counts(allUp)); }, OrbelState::up},
    {"live, one outage", [](PanelRig &rig) { rig.live(stateWith(allUp, 1)); },
     [](const Copy &copy) { return withList(header(copy, stateWith(allUp, 1), copy.counts(allUp))); },
     OrbelState::down, 46},
    {"live, six outages", [](PanelRig &rig) { rig.live(stateWith(allUp, 6)); },
     [](const Copy &copy) { return withList(header(copy, stateWith(allUp, 6), copy.counts(allUp))); },
     OrbelState::down, 276},
    {"live, seven outages", [](PanelRig &rig) { rig.live(stateWith(allUp, 7)); },
     [](const Copy &copy) { return withList(header(copy, stateWith(allUp, 7), copy.counts(allUp))); },
     OrbelState::down, 280},
    {"live, down without an outage", [](PanelRig &rig) { rig.live(stateWith(downWithoutOutage, 0)); },
     [](const Copy &copy) {
         return with(header(copy, stateWith(downWithoutOutage, 0), copy.counts(downWithoutOutage)),
                     "downNote", copy.downWithoutOutage(downWithoutOutage));
     },
     OrbelState::down},
    {"live, monitors unavailable", [](PanelRig &rig) { rig.live(stateWith(unavailableOnly, 0)); },
     [](const Copy &copy) {
         return with(header(copy, stateWith(unavailableOnly, 0), copy.counts(unavailableOnly)),
                     "unavailableNote", copy.unavailable(2));
     },
     OrbelState::warn},
    {"live, outages and monitors unavailable", [](PanelRig &rig) { rig.live(stateWith(unavailableOnly, 2)); },
     [](const Copy &copy) {
         return with(withList(header(copy, stateWith(unavailableOnly, 2), copy.counts(unavailableOnly))),
                     "unavailableNote", copy.unavailable(2));
     },
     OrbelState::down, 92},
    {"live, down without an outage and monitors unavailable",
     [](PanelRig &rig) { rig.live(stateWith(downAndUnavailable, 0)); },
     [](const Copy &copy) {
         Texts parts = header(copy, stateWith(downAndUnavailable, 0), copy.counts(downAndUnavailable));
         parts = with(parts, "downNote", copy.downWithoutOutage(downAndUnavailable));
         return with(parts, "unavailableNote", copy.unavailable(1));
     },
     OrbelState::down},
    {"unreachable with the last state", [](PanelRig &rig) { rig.unreachable(stateWith(unavailableOnly, 1)); },
     [](const Copy &copy) {
         return with(withList(header(copy, stateWith(unavailableOnly, 1), copy.offlineHint())),
                     "unavailableNote", copy.unavailable(2));
     },
     OrbelState::offline, 46},
    {"unreachable without a state", [](PanelRig &rig) { rig.unreachable(std::nullopt); },
     [](const Copy &copy) {
         return Texts{{"dot", ""},
                      {"headline", text(copy.headline(OrbelState::offline))},
                      {"caption", text(copy.offlineNoData())}};
     },
     OrbelState::offline},
};

void PrintTo(const PhaseCase &phaseCase, std::ostream *out)
{
    *out << phaseCase.name;
}

QString fileName(const char *caseName, const char *language, const char *palette)
{
    QString name = QString::fromUtf8(caseName).replace(QStringLiteral(", "), QStringLiteral("-"));
    name.replace(u' ', u'-');
    return QStringLiteral("panel-%1-%2-%3.png")
        .arg(name, QLatin1StringView(language), QLatin1StringView(palette));
}

class PanelPhases : public ::testing::TestWithParam<PhaseCase>
{};

} // namespace

TEST_P(PanelPhases, showTheViewOfThePhaseInBothLanguages)
{
    const PhaseCase &phaseCase = GetParam();
    PanelRig rig;
    phaseCase.drive(rig);
    for (const char *language : {"en", "de"}) {
        SCOPED_TRACE(language);
        const Copy copy(QString::fromLatin1(language));
        Panel &panel = rig.open(QString::fromLatin1(language));

        EXPECT_EQ(shownParts(rig), phaseCase.parts(copy));
        EXPECT_EQ(panel.width(), Panel::panelWidth);
        EXPECT_TRUE(rig.shows("divider"));
        if (phaseCase.dot) {
            EXPECT_EQ(rig.find<StatusDot>("dot")->color(), style::stateColor(*phaseCase.dot));
        }
        if (phaseCase.listHeight > 0) {
            auto *list = rig.find<QAbstractScrollArea>("outageList");
            EXPECT_EQ(list->height(), phaseCase.listHeight);
            EXPECT_EQ(list->verticalScrollBar()->maximum() > 0, phaseCase.listHeight == Status::listLimit);
        }

        const QString folder = QStringLiteral(KORVANE_SCREENSHOT_FOLDER);
        QDir().mkpath(folder);
        EXPECT_TRUE(panel.grab().save(folder + u'/' + fileName(phaseCase.name, language, "light")));
        const QPalette light = QApplication::palette();
        QApplication::setPalette(darkPalette());
        Panel &dark = rig.open(QString::fromLatin1(language));
        EXPECT_TRUE(dark.grab().save(folder + u'/' + fileName(phaseCase.name, language, "dark")));
        QApplication::setPalette(light);
    }
}

std::string caseName(const ::testing::TestParamInfo<PhaseCase> &phase)
{
    std::string name;
    for (const char *character = phase.param.name; *character; ++character) {
        if (std::isalnum(static_cast<unsigned char>(*character)))
            name += *character;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, PanelPhases, ::testing::ValuesIn(phaseCases), caseName);

TEST(Panel, germanTextsAreGerman)
{
    PanelRig rig;
    rig.signedOut(Reason::none);
    rig.open(QStringLiteral("de"));

    EXPECT_EQ(rig.find<QLabel>("title")->text().toStdString(), "Bei Korvane anmelden");
    EXPECT_EQ(rig.find<QAbstractButton>("signIn")->text().toStdString(), "Anmelden");
    EXPECT_EQ(rig.find<LinkButton>("quit")->title().toStdString(), "Beenden");
}

TEST(Panel, signInSubtitleColourFollowsTheReason)
{
    const std::pair<Reason, bool> cases[] = {
        {Reason::none, false}, {Reason::failed, true}, {Reason::sessionEnded, false}};
    for (const auto &[reason, red] : cases) {
        PanelRig rig;
        rig.signedOut(reason);
        Panel &panel = rig.open();
        const QColor shown = rig.find<QLabel>("subtitle")->palette().color(QPalette::WindowText);
        EXPECT_EQ(shown, red ? style::alertColor() : panel.palette().color(QPalette::PlaceholderText))
            << int(reason);
    }
}

TEST(Panel, organizationListNamesEveryOrganizationInOrder)
{
    PanelRig rig;
    rig.choosing({gammaOrganization, acmeOrganization, alphaOrganization});
    rig.open();

    QStringList titles;
    for (const LinkButton *button : rig.find<OrganizationList>("phaseView")->buttons())
        titles.append(button->title());
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Acme"), QStringLiteral("Alpha"), QStringLiteral("Gamma")}));
}
