#pragma once

#include "Platform/SettingsStore.h"

#include <QHash>
#include <QVariant>

namespace korvane::testing {

// Settings in memory; `values` may be scripted and inspected directly.
class FakeSettingsStore final : public platform::SettingsStore
{
public:
    QHash<QString, QVariant> values;
    // Every key written or removed, in order.
    QStringList touched;

    std::optional<bool> boolean(const QString &key) const override
    {
        const QVariant value = values.value(key);
        return value.typeId() == QMetaType::Bool ? std::optional<bool>(value.toBool()) : std::nullopt;
    }
    std::optional<QString> text(const QString &key) const override
    {
        const QVariant value = values.value(key);
        return value.typeId() == QMetaType::QString ? std::optional<QString>(value.toString()) : std::nullopt;
    }
    void setBoolean(const QString &key, bool value) override { write(key, value); }
    void setText(const QString &key, const QString &value) override { write(key, value); }
    void remove(const QString &key) override
    {
        values.remove(key);
        touched.append(key);
    }

private:
    void write(const QString &key, const QVariant &value)
    {
        values.insert(key, value);
        touched.append(key);
    }
};

} // namespace korvane::testing
