#pragma once

#include "Platform/SettingsStore.h"

#include <QSettings>

namespace korvane::platform {

// Settings in an INI file; every write reaches the disk before it returns.
class LinuxSettingsStore final : public SettingsStore
{
public:
    // The application's file in the user's XDG config folder.
    static QString defaultPath(const QString &bundleId);

    explicit LinuxSettingsStore(const QString &path);

    std::optional<bool> boolean(const QString &key) const override;
    std::optional<QString> text(const QString &key) const override;
    void setBoolean(const QString &key, bool value) override;
    void setText(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    QSettings m_settings;
};

} // namespace korvane::platform
