#include "Platform/Linux/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace korvane::platform {

void DesktopUrlOpener::openInBrowser(const QUrl &url)
{
    // A desktop without a browser has nobody to tell: the click simply does nothing.
    QDesktopServices::openUrl(url);
}

} // namespace korvane::platform
