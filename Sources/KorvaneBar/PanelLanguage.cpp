#include "KorvaneBar/PanelLanguage.h"

#include "Platform/ApplicationInfo.h"

namespace korvane::bar {

QString panelLanguage(const platform::ApplicationInfo &application)
{
    const QStringList languages = application.preferredLanguages();
    return languages.isEmpty() ? QStringLiteral("en") : languages.constFirst();
}

} // namespace korvane::bar
