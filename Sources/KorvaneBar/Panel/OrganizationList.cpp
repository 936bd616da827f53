#include "KorvaneBar/Panel/OrganizationList.h"

#include "KorvaneBar/Panel/LinkButton.h"
#include "KorvaneBar/Panel/Style.h"
#include "KorvaneBar/StateModel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korvane::bar {

OrganizationList::OrganizationList(const PanelEnvironment &environment, const Copy &copy, QWidget *parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_column(new QVBoxLayout(this))
{
    auto *headline = style::makeLabel(copy.chooseOrganization(), style::headlineFont(), style::Tone::primary,
                                      style::Wrap::none, this);
    headline->setObjectName(QStringLiteral("headline"));
    m_column->setContentsMargins(12, 12, 12, 12);
    m_column->setSpacing(8);
    m_column->addWidget(headline);
    connect(environment.model, &StateModel::organizationsChanged, this, &OrganizationList::rebuild);
    rebuild();
}

void OrganizationList::rebuild()
{
    ++m_builds;
    // Later: the list may change while one of these buttons is still handling its click.
    for (LinkButton *button : std::as_const(m_buttons)) {
        m_column->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    StateModel *model = m_environment.model;
    for (const OrganizationChoice &choice : model->organizations()) {
        auto *button = new LinkButton(choice.name, this);
        connect(button, &LinkButton::clicked, model, [model, choice] { model->choose(choice); });
        m_column->addWidget(button, 0, Qt::AlignLeft);
        m_buttons.append(button);
    }
}

} // namespace korvane::bar
