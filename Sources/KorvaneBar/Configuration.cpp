#include "KorvaneBar/Configuration.h"

#include "KorvaneCore/API/API.h"
#include "KorvaneCore/Links.h"

#include <QProcessEnvironment>

namespace korvane::bar {
namespace {

QUrl urlFromEnvironment(const QProcessEnvironment &environment, const QString &name, const QUrl &fallback)
{
    const QUrl url(environment.value(name), QUrl::StrictMode);
    return url.isValid() && !url.isEmpty() ? url : fallback;
}

} // namespace

Configuration Configuration::read(const QProcessEnvironment &environment)
{
    return Configuration{
        urlFromEnvironment(environment, QStringLiteral("KORVANE_API_URL"), API::production()),
        urlFromEnvironment(environment, QStringLiteral("KORVANE_WEB_URL"), AppLinks::production())};
}

} // namespace korvane::bar
