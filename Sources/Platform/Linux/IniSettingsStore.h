#pragma once

#include "Platform/SettingsStore.h"

#include <QSettings>
#include <QVariantMap>

#include <optional>

namespace korvane::platform {

// Settings in an INI file; every write reaches the disk before it returns. A file that cannot be
// this application's (not a regular file, or far larger than a handful of keys) is refused with a
// warning and left untouched: the defaults are used, and writes are kept in memory for this run.
class IniSettingsStore final : public SettingsStore
{
public:
    // The file holds a few keys of a few hundred bytes at most; anything near this size was never
    // written by the application, and reading it would only cost time and memory.
    static constexpr qint64 largestFile = 1024 * 1024;

    // The application's file in the user's XDG config folder.
    static QString defaultPath(const QString &bundleId);

    explicit IniSettingsStore(const QString &path);

    std::optional<bool> boolean(const QString &key) const override;
    std::optional<QString> text(const QString &key) const override;
    void setBoolean(const QString &key, bool value) override;
    void setText(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    QVariant value(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);

    // None when the file was refused.
    std::optional<QSettings> m_file;
    QVariantMap m_memory;
};

} // namespace korvane::platform
