#pragma once

#include "Platform/UrlOpener.h"

#include <QList>

namespace korvane::testing {

class FakeUrlOpener final : public platform::UrlOpener
{
public:
    QList<QUrl> opened;

    void open(const QUrl &url) override { opened.append(url); }
};

} // namespace korvane::testing
