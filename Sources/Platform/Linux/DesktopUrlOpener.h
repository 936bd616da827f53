#pragma once

#include "Platform/UrlOpener.h"

namespace korvane::platform {

class DesktopUrlOpener final : public UrlOpener
{
protected:
    void openInBrowser(const QUrl &url) override;
};

} // namespace korvane::platform
