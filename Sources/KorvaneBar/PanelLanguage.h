#pragma once

#include <QString>

namespace korvane::platform {
class ApplicationInfo;
}

namespace korvane::bar {

// The language the panel speaks: the user's first preferred language, English when there is none.
QString panelLanguage(const platform::ApplicationInfo &application);

} // namespace korvane::bar
