#pragma once

#include "Platform/UrlOpener.h"

#include <QList>

#include <functional>

namespace korvane::testing {

class FakeUrlOpener final : public platform::UrlOpener
{
public:
    QList<QUrl> opened;
    // Runs as a page opens, after every receiver of handingOver().
    std::function<void(const QUrl &)> whenOpening;

protected:
    void openInBrowser(const QUrl &url) override
    {
        if (whenOpening)
            whenOpening(url);
        opened.append(url);
    }
};

} // namespace korvane::testing
