#pragma once

#include "KorvaneBar/Panel/PanelEnvironment.h"
#include "KorvaneBar/StateModel.h"
#include "KorvaneCore/Copy.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

namespace korvane::bar {

class LinkButton;
class PullDownButton;

// Which of the footer's optional rows are shown; launch at login and Quit always are.
struct FooterRows
{
    bool overview = false;
    bool organizationMenu = false;
    bool notifications = false;
    bool signOut = false;

    friend bool operator==(const FooterRows &, const FooterRows &) = default;
};

// Signed in, for the footer: from choosing an organization to unreachable; not signed out, and not
// starting either.
bool isSignedIn(const StateModel::Phase &phase);

// The push client's configuration is asked for only when the phase and the delegate allow the row.
FooterRows footerRows(const StateModel::Phase &phase, bool hasState, qsizetype organizationCount,
                      bool delegateAttached, const std::function<bool()> &pushConfigured);

// The note under the notifications switch.
QString pushNote(std::optional<StateModel::PushProblem> problem, const Copy &copy);

// The panel's standing commands: the overview link, the organization menu, the notifications
// switch with its note, launch at login, Sign out and Quit. Rebuilt when the state, phase,
// organizations, organization name, attached delegate or push settings change; the launch-at-login
// box keeps its own value for as long as the footer lives.
class Footer final : public QWidget
{
    Q_OBJECT

public:
    Footer(const PanelEnvironment &environment, const Copy &copy, QWidget *parent = nullptr);

    int buildCount() const { return m_builds; }

private:
    void rebuild();
    void showOrganizations();
    void launchAtLoginChanged(bool enabled);

    PanelEnvironment m_environment;
    Copy m_copy;
    LinkButton *m_overview;
    PullDownButton *m_organizations;
    QCheckBox *m_notifications;
    QLabel *m_pushNote;
    QCheckBox *m_launchAtLogin;
    LinkButton *m_signOut;
    int m_builds = 0;
};

} // namespace korvane::bar
