#pragma once

#include "Platform/ApplicationInfo.h"

class QLocale;

namespace korvane::platform {

// Identity and version come from the build; the host name from systemd-hostnamed, then
// /etc/machine-info, then the network host name.
class HostnamedApplicationInfo final : public ApplicationInfo
{
public:
    QString bundleId() const override;
    std::optional<QString> version() const override;
    QString resourceFolder() const override;
    QCoro::Task<std::optional<QString>> hostName() const override;
    QString localeIdentifier() const override;
    QStringList preferredLanguages() const override;

    void bringToFront() override;
    void quit() override;
};

// BCP 47 with the territory always named ("de-DE"): QLocale::bcp47Name() leaves out a territory that
// goes without saying ("de").
QString bcp47Identifier(const QLocale &locale);

// PRETTY_HOSTNAME of a machine-info file (environment-file syntax); none when absent or empty.
std::optional<QString> prettyHostname(const QByteArray &machineInfo);

} // namespace korvane::platform
