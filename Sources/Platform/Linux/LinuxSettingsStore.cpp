#include "Platform/Linux/LinuxSettingsStore.h"

#include <QStandardPaths>

namespace korvane::platform {

QString LinuxSettingsStore::defaultPath(const QString &bundleId)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + bundleId +
           QStringLiteral("/settings.ini");
}

LinuxSettingsStore::LinuxSettingsStore(const QString &path)
    : m_settings(path, QSettings::IniFormat)
{}

std::optional<bool> LinuxSettingsStore::boolean(const QString &key) const
{
    const QVariant value = m_settings.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // INI files keep every value as text; anything but the two words counts as nothing stored.
    const QString word = value.toString();
    if (word == QLatin1StringView("true"))
        return true;
    if (word == QLatin1StringView("false"))
        return false;
    return std::nullopt;
}

std::optional<QString> LinuxSettingsStore::text(const QString &key) const
{
    const QVariant value = m_settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void LinuxSettingsStore::setBoolean(const QString &key, bool value)
{
    m_settings.setValue(key, value);
    m_settings.sync();
}

void LinuxSettingsStore::setText(const QString &key, const QString &value)
{
    m_settings.setValue(key, value);
    m_settings.sync();
}

void LinuxSettingsStore::remove(const QString &key)
{
    m_settings.remove(key);
    m_settings.sync();
}

} // namespace korvane::platform
