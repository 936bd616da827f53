#pragma once

#include "Platform/UrlOpener.h"

namespace korvane::platform {

class DesktopUrlOpener final : public UrlOpener
{
public:
    void open(const QUrl &url) override;
};

} // namespace korvane::platform
