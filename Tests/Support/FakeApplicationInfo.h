#pragma once

#include "Platform/ApplicationInfo.h"

namespace korvane::testing {

// Scripted facts; counts what the application asks of the desktop.
class FakeApplicationInfo final : public platform::ApplicationInfo
{
public:
    QString bundle = QStringLiteral("com.korvane.KorvaneBar");
    std::optional<QString> applicationVersion = QStringLiteral("1.2.3");
    QString resources = QStringLiteral("/fake/resources");
    std::optional<QString> host = QStringLiteral("Test Machine");
    QString locale = QStringLiteral("en-US");
    QStringList languages{QStringLiteral("en-US")};
    int broughtToFront = 0;
    int quitRequests = 0;

    QString bundleId() const override { return bundle; }
    std::optional<QString> version() const override { return applicationVersion; }
    QString resourceFolder() const override { return resources; }
    QCoro::Task<std::optional<QString>> hostName() const override { co_return host; }
    QString localeIdentifier() const override { return locale; }
    QStringList preferredLanguages() const override { return languages; }
    void bringToFront() override { ++broughtToFront; }
    void quit() override { ++quitRequests; }
};

} // namespace korvane::testing
