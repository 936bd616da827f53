#pragma once

#include "KorvaneBar/ModelRig.h"
#include "KorvaneBar/Panel/Panel.h"
#include "Support/TestRecords.h"

#include <QDateTime>
#include <QPalette>

#include <gtest/gtest.h>
#include <memory>

namespace korvane::testing {

inline const QString webBase = QStringLiteral("https://web.korvane.test/");
// When the panel's clock says it is now.
inline const QDateTime panelNow = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

inline Outage outage(const QString &id, const QString &name, qint64 minutesAgo,
                     std::optional<QString> acknowledgedBy = std::nullopt,
                     Outage::ObjectType type = Outage::ObjectType::monitor)
{
    return OutageBuilder(id)
        .named(name)
        .startedAt(panelNow.addSecs(-60 * minutesAgo))
        .acknowledgedBy(acknowledgedBy)
        .ofType(type);
}

// `count` outages, the first started longest ago.
inline QList<Outage> outages(qsizetype count)
{
    QList<Outage> result;
    for (qsizetype index = 0; index < count; ++index)
        result.append(outage(QStringLiteral("out_%1").arg(index), QStringLiteral("Monitor %1").arg(index),
                             100 - index));
    return result;
}

// A dark palette as a desktop's dark theme hands it over, its own link colour included.
inline QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x1f, 0x23, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xe6, 0xe8, 0xeb));
    dark.setColor(QPalette::Base, QColor(0x16, 0x19, 0x1f));
    dark.setColor(QPalette::AlternateBase, QColor(0x26, 0x2b, 0x34));
    dark.setColor(QPalette::Text, QColor(0xe6, 0xe8, 0xeb));
    dark.setColor(QPalette::PlaceholderText, QColor(0x9a, 0xa1, 0xab));
    dark.setColor(QPalette::Button, QColor(0x2c, 0x31, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xe6, 0xe8, 0xeb));
    dark.setColor(QPalette::Highlight, QColor(0x3b, 0x82, 0xf6));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(0x60, 0xa5, 0xfa));
    dark.setColor(QPalette::Light, QColor(0x3a, 0x40, 0x4a));
    dark.setColor(QPalette::Midlight, QColor(0x32, 0x37, 0x40));
    dark.setColor(QPalette::Mid, QColor(0x28, 0x2c, 0x34));
    dark.setColor(QPalette::Dark, QColor(0x12, 0x14, 0x18));
    dark.setColor(QPalette::Shadow, Qt::black);
    return dark;
}

inline const OrganizationSummary allUp{.upMonitors = 5, .totalMonitors = 5};

// A model over fake ports, driven into a phase through its service and identity client, and the
// panel built over it.
class PanelRig : public ModelRig
{
public:
    PanelRig() { environment.insert(QStringLiteral("KORVANE_WEB_URL"), webBase); }

    void answerState(const OrganizationState &state)
    {
        answer(summaryAnswer(state.summary), outagesAnswer(state.outages));
    }

    // Each of these starts the model and returns once it is in the phase.
    void signedOut(bar::StateModel::SignedOutReason reason)
    {
        using Reason = bar::StateModel::SignedOutReason;
        if (reason == Reason::sessionEnded) {
            live({allUp, {}});
            identity.dropSession();
            nextPoll();
        } else {
            start();
            if (reason == Reason::failed) {
                require(Phase::signedOut(Reason::none));
                model->signIn();
            }
        }
        require(Phase::signedOut(reason));
    }
    void starting()
    {
        identity.signInAs(QStringLiteral("sess_1"), acmeOrganization);
        answer(upSummary, noOutages, 200, true);
        start();
        ASSERT_TRUE(waitUntil([this] { return service.heldCount() == 1; }));
        ASSERT_EQ(model->phase(), Phase::starting());
    }
    void choosing(const QList<Organization> &memberships)
    {
        identity.signInAs(QStringLiteral("sess_1"));
        identity.memberships = memberships;
        start();
        require(Phase::chooseOrganization());
    }
    void noOrganization()
    {
        identity.signInAs(QStringLiteral("sess_1"));
        start();
        require(Phase::noOrganization());
    }
    void seatLocked(const QList<Organization> &memberships = {acmeOrganization})
    {
        identity.signInAs(QStringLiteral("sess_1"), acmeOrganization);
        identity.memberships = memberships;
        answerStatus(403, seatLockBody);
        start();
        require(Phase::seatLocked());
    }
    void live(const OrganizationState &state, const QList<Organization> &memberships = {acmeOrganization},
              const Organization &active = acmeOrganization)
    {
        identity.signInAs(QStringLiteral("sess_1"), active);
        identity.memberships = memberships;
        answerState(state);
        start();
        require(Phase::live());
    }
    void unreachable(const std::optional<OrganizationState> &last)
    {
        if (last) {
            live(*last);
            answerStatus(500);
            nextPoll();
        } else {
            identity.signInAs(QStringLiteral("sess_1"), acmeOrganization);
            identity.memberships = {acmeOrganization};
            answerStatus(500);
            start();
        }
        require(Phase::unreachable());
    }

    // Builds the panel in the language and shows it, laid out.
    bar::Panel &open(const QString &language = QStringLiteral("en"))
    {
        panel = std::make_unique<bar::Panel>(panelEnvironment(), Copy(language));
        panel->show();
        settle();
        return *panel;
    }

    bar::PanelEnvironment panelEnvironment()
    {
        return bar::PanelEnvironment{.model = model.get(),
                                     .urls = &platform.urls,
                                     .loginItem = &platform.loginItem,
                                     .application = &platform.application,
                                     .appearance = &platform.appearance,
                                     .now = [this] { return now; },
                                     .pushConfigured = [this] { return pushConfigured; }};
    }

    // Lets deferred deletions and layout requests run.
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    template <typename Widget = QWidget>
    Widget *find(const char *name) const
    {
        return panel->findChild<Widget *>(QLatin1StringView(name));
    }
    // Present and not hidden inside the panel.
    bool shows(const char *name) const
    {
        const QWidget *widget = find(name);
        return widget && widget->isVisibleTo(panel.get());
    }

    QDateTime now = panelNow;
    bool pushConfigured = false;
    // Last, so it goes before the model it shows.
    std::unique_ptr<bar::Panel> panel;

private:
    void require(const Phase &phase)
    {
        ASSERT_TRUE(reached(phase)) << ::testing::PrintToString(model->phase()) << " instead of "
                                    << ::testing::PrintToString(phase);
    }
};

} // namespace korvane::testing
