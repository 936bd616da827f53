#include "Platform/Linux/IniSettingsStore.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace korvane::platform {
namespace {

// Why the file at the path is not read; none when it may be, or is not there yet. Links are followed:
// a link to a plain file is as good as the file.
std::optional<QString> refusal(const QString &path)
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? std::nullopt : std::optional(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("not a regular file");
    if (info.st_size > IniSettingsStore::largestFile)
        return QStringLiteral("%1 bytes, more than the %2 a settings file can have")
            .arg(info.st_size)
            .arg(IniSettingsStore::largestFile);
    return std::nullopt;
}

} // namespace

QString IniSettingsStore::defaultPath(const QString &bundleId)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + bundleId +
           QStringLiteral("/settings.ini");
}

IniSettingsStore::IniSettingsStore(const QString &path)
{
    if (const auto why = refusal(path)) {
        qWarning("The settings file %s is not read (%s): the defaults are used, changes last until the "
                 "application ends, and the file is left as it is.",
                 qPrintable(path), qPrintable(*why));
        return;
    }
    m_file.emplace(path, QSettings::IniFormat);
}

QVariant IniSettingsStore::value(const QString &key) const
{
    return m_file ? m_file->value(key) : m_memory.value(key);
}

void IniSettingsStore::setValue(const QString &key, const QVariant &value)
{
    if (!m_file) {
        m_memory.insert(key, value);
        return;
    }
    m_file->setValue(key, value);
    m_file->sync();
}

std::optional<bool> IniSettingsStore::boolean(const QString &key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    // INI files keep every value as text; anything but the two words counts as nothing stored.
    const QString word = stored.toString();
    if (word == QLatin1StringView("true"))
        return true;
    if (word == QLatin1StringView("false"))
        return false;
    return std::nullopt;
}

std::optional<QString> IniSettingsStore::text(const QString &key) const
{
    const QVariant stored = value(key);
    if (!stored.isValid())
        return std::nullopt;
    return stored.toString();
}

void IniSettingsStore::setBoolean(const QString &key, bool value)
{
    setValue(key, value);
}

void IniSettingsStore::setText(const QString &key, const QString &value)
{
    setValue(key, value);
}

void IniSettingsStore::remove(const QString &key)
{
    if (!m_file) {
        m_memory.remove(key);
        return;
    }
    m_file->remove(key);
    m_file->sync();
}

} // namespace korvane::platform
