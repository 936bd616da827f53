#pragma once

#include "KorvaneBar/Panel/PanelEnvironment.h"
#include "KorvaneCore/Copy.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace korvane::bar {

class LinkButton;

// The panel's view while an organization must be chosen: a headline and one link per
// organization. Rebuilt only when the organization list changes.
class OrganizationList final : public QWidget
{
    Q_OBJECT

public:
    OrganizationList(const PanelEnvironment &environment, const Copy &copy, QWidget *parent = nullptr);

    int buildCount() const { return m_builds; }
    const QList<LinkButton *> &buttons() const { return m_buttons; }

private:
    void rebuild();

    PanelEnvironment m_environment;
    QVBoxLayout *m_column;
    QList<LinkButton *> m_buttons;
    int m_builds = 0;
};

} // namespace korvane::bar
