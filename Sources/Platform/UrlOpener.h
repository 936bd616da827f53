#pragma once

#include <QUrl>

namespace korvane::platform {

// Opens a web page in the user's default browser.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;

    virtual void open(const QUrl &url) = 0;
};

} // namespace korvane::platform
