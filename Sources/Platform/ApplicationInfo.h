#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvane::platform {

// Facts about this application and the desktop it runs on, and the two things it asks of the
// desktop as a whole.
class ApplicationInfo
{
public:
    virtual ~ApplicationInfo() = default;

    virtual QString bundleId() const = 0;
    // None when the build carries no version.
    virtual std::optional<QString> version() const = 0;
    // Where bundled resources such as the push configuration are looked up.
    virtual QString resourceFolder() const = 0;
    // The computer's name as its user knows it; none when it cannot be told.
    virtual QCoro::Task<std::optional<QString>> hostName() const = 0;
    // BCP 47, such as "de-DE".
    virtual QString localeIdentifier() const = 0;
    // The user's preferred languages, most preferred first.
    virtual QStringList preferredLanguages() const = 0;

    virtual void bringToFront() = 0;
    virtual void quit() = 0;
};

} // namespace korvane::platform
