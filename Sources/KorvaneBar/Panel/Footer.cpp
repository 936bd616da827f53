#include "KorvaneBar/Panel/Footer.h"

#include "KorvaneBar/Panel/LinkButton.h"
#include "KorvaneBar/Panel/PullDownButton.h"
#include "KorvaneBar/Panel/Style.h"
#include "Platform/ApplicationInfo.h"
#include "Platform/LoginItem.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace korvane::bar {

bool isSignedIn(const StateModel::Phase &phase)
{
    using Kind = StateModel::Phase::Kind;
    switch (phase.kind()) {
    case Kind::chooseOrganization:
    case Kind::noOrganization:
    case Kind::seatLocked:
    case Kind::live:
    case Kind::unreachable:
        return true;
    case Kind::signedOut:
    case Kind::starting:
        return false;
    }
    return false;
}

FooterRows footerRows(const StateModel::Phase &phase, bool hasState, qsizetype organizationCount,
                      bool delegateAttached, const std::function<bool()> &pushConfigured)
{
    const bool signedIn = isSignedIn(phase);
    return FooterRows{.overview = hasState,
                      .organizationMenu = signedIn && organizationCount >= 2,
                      .notifications = signedIn && delegateAttached && pushConfigured(),
                      .signOut = signedIn};
}

QString pushNote(std::optional<StateModel::PushProblem> problem, const Copy &copy)
{
    if (!problem)
        return copy.pushHint();
    switch (*problem) {
    case StateModel::PushProblem::failed:
        return copy.pushFailed();
    case StateModel::PushProblem::denied:
        return copy.pushDenied();
    }
    Q_UNREACHABLE();
    return {};
}

Footer::Footer(const PanelEnvironment &environment, const Copy &copy, QWidget *parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_copy(copy)
    , m_overview(new LinkButton(copy.open(), this))
    , m_organizations(new PullDownButton(this))
    , m_notifications(style::makeCheckBox(copy.pushToggle(), this))
    , m_pushNote(style::makeLabel({}, style::captionFont(), style::Tone::secondary, style::Wrap::wraps, this))
    , m_launchAtLogin(style::makeCheckBox(copy.launchAtLogin(), this))
    , m_signOut(new LinkButton(copy.signOut(), this))
{
    // Every text, title and label of the footer is in the caption font.
    setFont(style::captionFont());
    m_overview->setObjectName(QStringLiteral("overview"));
    m_organizations->setObjectName(QStringLiteral("organizationMenu"));
    m_notifications->setObjectName(QStringLiteral("notifications"));
    m_pushNote->setObjectName(QStringLiteral("pushNote"));
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLogin"));
    m_signOut->setObjectName(QStringLiteral("signOut"));
    auto *quit = new LinkButton(copy.quit(), this);
    quit->setObjectName(QStringLiteral("quit"));
    m_launchAtLogin->setChecked(environment.loginItem->isEnabled());

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_signOut);
    bottom->addStretch();
    bottom->addWidget(quit);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    column->addWidget(m_overview, 0, Qt::AlignLeft);
    column->addWidget(m_organizations, 0, Qt::AlignLeft);
    column->addWidget(m_notifications);
    column->addWidget(m_pushNote);
    column->addWidget(m_launchAtLogin);
    column->addLayout(bottom);

    StateModel *model = environment.model;
    connect(m_overview, &LinkButton::clicked, this, [this] { openOverview(m_environment); });
    // The box shows the model's value only: a new state appears once the switch's task has stored it.
    connect(m_notifications, &QCheckBox::clicked, this, [this, model](bool checked) {
        model->setPush(checked);
        m_notifications->setChecked(model->pushOn());
    });
    connect(m_launchAtLogin, &QCheckBox::toggled, this, &Footer::launchAtLoginChanged);
    connect(m_signOut, &LinkButton::clicked, model, [model] { model->signOut(); });
    connect(quit, &LinkButton::clicked, this, [this] { m_environment.application->quit(); });

    for (auto changed :
         {&StateModel::stateChanged, &StateModel::phaseChanged, &StateModel::organizationsChanged,
          &StateModel::organizationNameChanged, &StateModel::delegateAttachedChanged,
          &StateModel::pushProblemChanged, &StateModel::pushOnChanged})
        connect(model, changed, this, &Footer::rebuild);
    rebuild();
}

void Footer::rebuild()
{
    ++m_builds;
    const StateModel &model = *m_environment.model;
    const FooterRows rows = footerRows(model.phase(), model.state().has_value(), model.organizations().size(),
                                       model.delegateAttached(), m_environment.pushConfigured);
    m_overview->setVisible(rows.overview);
    if (rows.organizationMenu)
        showOrganizations();
    m_organizations->setVisible(rows.organizationMenu);
    if (rows.notifications) {
        m_notifications->setChecked(model.pushOn());
        m_pushNote->setText(pushNote(model.pushProblem(), m_copy));
        style::setTone(*m_pushNote, model.pushProblem() ? style::Tone::alert : style::Tone::secondary);
    }
    m_notifications->setVisible(rows.notifications);
    m_pushNote->setVisible(rows.notifications);
    m_signOut->setVisible(rows.signOut);
}

void Footer::showOrganizations()
{
    const StateModel &model = *m_environment.model;
    m_organizations->setTitle(model.organizationName().value_or(m_copy.organization()));
    QMenu *menu = m_organizations->menu();
    // Later: the list may change while one of these items is still being handled.
    for (QAction *item : menu->actions()) {
        menu->removeAction(item);
        item->deleteLater();
    }
    StateModel *target = m_environment.model;
    for (const OrganizationChoice &choice : model.organizations()) {
        QString title = choice.name;
        QAction *item = menu->addAction(title.replace(u'&', QStringLiteral("&&")));
        connect(item, &QAction::triggered, target, [target, choice] { target->choose(choice); });
    }
}

void Footer::launchAtLoginChanged(bool enabled)
{
    platform::LoginItem &loginItem = *m_environment.loginItem;
    const bool done = enabled ? loginItem.enable() : loginItem.disable();
    // A failed call leaves the box showing the item's real state; that change runs this again.
    if (!done)
        m_launchAtLogin->setChecked(loginItem.isEnabled());
}

} // namespace korvane::bar
