#include "KorvaneBar/Panel/PanelEnvironment.h"

#include "KorvaneBar/StateModel.h"
#include "KorvaneCore/Links.h"
#include "Platform/UrlOpener.h"

namespace korvane::bar {
namespace {

// Read at the moment of the click: the active organization may have changed since the panel opened.
AppLinks currentLinks(const PanelEnvironment &environment)
{
    return AppLinks(environment.model->frontend(), environment.model->session().organizationId());
}

} // namespace

void openOverview(const PanelEnvironment &environment)
{
    environment.urls->open(currentLinks(environment).overview());
}

void openOutage(const PanelEnvironment &environment, const Outage &outage)
{
    environment.urls->open(currentLinks(environment).outage(outage));
}

} // namespace korvane::bar
