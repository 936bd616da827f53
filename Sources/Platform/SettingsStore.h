#pragma once

#include <QString>

#include <optional>

namespace korvane::platform {

// The user's stored settings (keys such as "push.on"). Writes are kept at once.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    virtual std::optional<bool> boolean(const QString &key) const = 0;
    virtual std::optional<QString> text(const QString &key) const = 0;
    virtual void setBoolean(const QString &key, bool value) = 0;
    virtual void setText(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
};

} // namespace korvane::platform
