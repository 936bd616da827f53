#pragma once

#include "Platform/LoginItem.h"

#include <QString>

namespace korvane::platform {

// The login item as an XDG autostart entry, "<config home>/autostart/<bundle id>.desktop". It is
// enabled while the entry exists, is not hidden and starts this very binary; disabling deletes it
// (systemd's autostart generator ignores the desktop-specific "enabled" keys).
class XdgAutostartLoginItem final : public LoginItem
{
public:
    XdgAutostartLoginItem(const QString &bundleId, QString executable, const QString &configHome);

    // $XDG_CONFIG_HOME, or ~/.config when it is unset.
    static QString defaultConfigHome();

    QString entryPath() const { return m_entryPath; }

    bool isEnabled() const override;
    bool enable() override;
    bool disable() override;

private:
    QString m_executable;
    QString m_entryPath;
};

} // namespace korvane::platform
