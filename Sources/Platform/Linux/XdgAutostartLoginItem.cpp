#include "Platform/Linux/XdgAutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace korvane::platform {
namespace {

const QString entryGroup = QStringLiteral("[Desktop Entry]");

// The desktop-entry quoting of one Exec argument: quoted only when it holds a reserved character.
QString quotedArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool plain = std::none_of(argument.begin(), argument.end(),
                                    [](QChar character) { return reserved.contains(character); });
    if (plain && !argument.isEmpty())
        return argument;
    QString quoted = QStringLiteral("\"");
    for (const QChar character : argument) {
        if (character == u'"' || character == u'`' || character == u'$' || character == u'\\')
            quoted += u'\\';
        quoted += character;
    }
    return quoted + u'"';
}

// Undoes the value-level escapes of a desktop-entry string (\s, \n, \t, \r, \\).
QString unescapedValue(const QString &value)
{
    QString result;
    for (qsizetype index = 0; index < value.size(); ++index) {
        const QChar character = value.at(index);
        if (character != u'\\' || index + 1 == value.size()) {
            result += character;
            continue;
        }
        const QChar next = value.at(++index);
        switch (next.unicode()) {
        case u's':
            result += u' ';
            break;
        case u'n':
            result += u'\n';
            break;
        case u't':
            result += u'\t';
            break;
        case u'r':
            result += u'\r';
            break;
        default:
            result += next;
        }
    }
    return result;
}

// The program that an Exec line starts: its first argument, with the quoting removed.
QString execProgram(const QString &exec)
{
    const QString line = unescapedValue(exec).trimmed();
    if (!line.startsWith(u'"'))
        return line.section(u' ', 0, 0);
    QString program;
    for (qsizetype index = 1; index < line.size(); ++index) {
        QChar character = line.at(index);
        if (character == u'"')
            return program;
        if (character == u'\\' && index + 1 < line.size())
            character = line.at(++index);
        program += character;
    }
    return {}; // an unterminated quote starts nothing
}

// The values of the [Desktop Entry] group, by key; localized keys are not needed here.
QHash<QString, QString> entryValues(QFile &file)
{
    QHash<QString, QString> values;
    bool inEntryGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inEntryGroup = line == entryGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inEntryGroup || line.startsWith(u'#') || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!values.contains(key))
            values.insert(key, line.mid(equals + 1).trimmed());
    }
    return values;
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(const QString &bundleId, QString executable,
                                             const QString &configHome)
    : m_executable(std::move(executable))
    , m_entryPath(configHome + QStringLiteral("/autostart/") + bundleId + QStringLiteral(".desktop"))
{}

QString XdgAutostartLoginItem::defaultConfigHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

bool XdgAutostartLoginItem::isEnabled() const
{
    QFile file(m_entryPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QHash<QString, QString> values = entryValues(file);
    return values.value(QStringLiteral("Hidden")) != QStringLiteral("true") &&
           execProgram(values.value(QStringLiteral("Exec"))) == m_executable;
}

bool XdgAutostartLoginItem::enable()
{
    if (!QDir().mkpath(QFileInfo(m_entryPath).path()))
        return false;
    QSaveFile file(m_entryPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString entry = entryGroup + QStringLiteral("\nType=Application\nName=Korvane\nExec=") +
                          quotedArgument(m_executable).replace(u'\\', QStringLiteral("\\\\")) +
                          QStringLiteral("\nTerminal=false\n");
    file.write(entry.toUtf8());
    return file.commit();
}

bool XdgAutostartLoginItem::disable()
{
    return !QFileInfo::exists(m_entryPath) || QFile::remove(m_entryPath);
}

} // namespace korvane::platform
