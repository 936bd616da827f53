// scripts/register-url-scheme against the real openers: generic xdg-open (a clean home, a display and
// no desktop environment, as a plain window manager has) and GIO, with each spelling of the return
// address's scheme, for binaries whose paths need quoting and for those that do not, and against
// desktop-file-validate; and paths that no desktop entry can carry.

#include "Support/Await.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvane::testing::waitUntil;

namespace {

// The return addresses as browsers hand them over: the scheme as the application gave it, and folded
// to lower case.
const QStringList callbacks = {
    QStringLiteral("com.korvane.KorvaneBar://callback?state=s1&created_session_id=a"),
    QStringLiteral("com.korvane.korvanebar://callback?state=s2&created_session_id=b")};

// A display name that no X server answers to: xdg-open only asks whether one is set, and the tools
// it calls give up at once instead of waiting on a server that may be busy.
QString unusedDisplay()
{
    int display = 1000;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) ||
           QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
        ++display;
    return QStringLiteral(":%1").arg(display);
}

class CleanHome
{
public:
    explicit CleanHome(const QString &dataFolder)
    {
        m_environment.insert(QStringLiteral("HOME"), m_home.path());
        m_environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        m_environment.insert(QStringLiteral("DISPLAY"), unusedDisplay());
        // Nothing to ask on a bus, and no bus started through the display.
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                             QStringLiteral("unix:path=") + path(QStringLiteral("no-bus")));
        if (!dataFolder.isEmpty())
            m_environment.insert(QStringLiteral("XDG_DATA_HOME"), path(dataFolder));
    }

    QString root() const { return m_home.path(); }
    QString path(const QString &below) const { return m_home.filePath(below); }

    // A stand-in for korvane-bar that notes each argument it is started with.
    void makeBinary(const QString &binary) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(binary).path()));
        QFile file(binary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >>\"$HOME/arguments\"\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    // Runs a program in this home only; its exit code, -1 when it did not end in time.
    int run(const QString &program, const QStringList &arguments, QByteArray *errors = nullptr) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(program, arguments);
        if (!process.waitForFinished(30'000))
            return -1;
        if (errors)
            *errors = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QStringList arguments() const
    {
        QFile file(path(QStringLiteral("arguments")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QString entryPath(const QString &dataFolder) const
    {
        return path(dataFolder + QStringLiteral("/applications/com.korvane.KorvaneBar.desktop"));
    }

    QStringList entry(const QString &dataFolder) const
    {
        QFile file(entryPath(dataFolder));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n');
    }

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
};

} // namespace

TEST(RegisterUrlSchemeTest, everyOpenerReachesTheBinaryWithTheReturnAddress)
{
    const QString everyReserved = QStringLiteral("q\"u'o \\b $d `t` ~x;y&z|(w)#*?<>");
    const struct
    {
        const char *name;
        QString binary;     // below the home
        QString dataFolder; // below the home; empty: the default
        QString exec;       // the expected Exec, the home written as its first "~"; empty: not looked at
    } cases[] = {
        {"a plain path", QStringLiteral("bin/korvane-bar"), {}, QStringLiteral("~/bin/korvane-bar %u")},
        {"a path with a space and a dollar",
         QStringLiteral("Korvane $dev/korvane-bar"),
         {},
         QStringLiteral("~/.local/share/com.korvane.KorvaneBar/korvane-bar %u")},
        {"a data folder with a space too", QStringLiteral("Korvane $dev/korvane-bar"),
         QStringLiteral("my data"), QStringLiteral("\"~/my data/com.korvane.KorvaneBar/korvane-bar\" %u")},
        {"a percent sign", QStringLiteral("100% sure/korvane-bar"), {}, {}},
        {"a percent sign, a data folder with a space",
         QStringLiteral("100% sure/korvane-bar"),
         QStringLiteral("my data"),
         {}},
        {"every reserved character", everyReserved + QStringLiteral("/korvane-bar"), {}, {}},
        {"every reserved character, a data folder with a space",
         everyReserved + QStringLiteral("/korvane-bar"),
         QStringLiteral("my data"),
         {}},
        // No link can be made in this data folder, so Exec holds the path itself, quoted and escaped.
        {"every reserved character, a data folder with a percent sign",
         everyReserved + QStringLiteral("/korvane-bar"), QStringLiteral("data%1"),
         QStringLiteral("\"~/q\\\\\"u'o \\\\\\\\b \\\\$d \\\\`t\\\\` ~x;y&z|(w)#*?<>/korvane-bar\" %u")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CleanHome home(c.dataFolder);
        const QString binary = home.path(c.binary);
        home.makeBinary(binary);
        QByteArray errors;
        ASSERT_EQ(home.run(QStringLiteral("bash"),
                           {QStringLiteral(KORVANE_SOURCE_DIR "/scripts/register-url-scheme"), binary},
                           &errors),
                  0)
            << errors.toStdString();

        const QString dataFolder = c.dataFolder.isEmpty() ? QStringLiteral(".local/share") : c.dataFolder;
        const QStringList entry = home.entry(dataFolder);
        EXPECT_EQ(entry.value(0), QStringLiteral("[Desktop Entry]"));
        EXPECT_TRUE(entry.contains(QStringLiteral(
            "MimeType=x-scheme-handler/com.korvane.KorvaneBar;x-scheme-handler/com.korvane.korvanebar;")));
        EXPECT_EQ(entry.filter(QStringLiteral("Exec=")).size(), 1) << entry.join(u'\n').toStdString();
        if (!c.exec.isEmpty()) {
            QString exec = c.exec;
            exec.replace(exec.indexOf(u'~'), 1, home.root());
            EXPECT_TRUE(entry.contains(QStringLiteral("Exec=") + exec)) << entry.join(u'\n').toStdString();
        }
        EXPECT_EQ(home.run(QStringLiteral("desktop-file-validate"), {home.entryPath(dataFolder)}, &errors), 0)
            << errors.toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();

        // Generic xdg-open splits its list of data folders at white space, and reads no quotes.
        const bool genericXdgOpen =
            !c.dataFolder.contains(u' ') && !entry.filter(QStringLiteral("Exec=\"")).size();
        QStringList expected;
        for (const QString &callback : callbacks) {
            if (genericXdgOpen) {
                EXPECT_EQ(home.run(QStringLiteral("xdg-open"), {callback}, &errors), 0)
                    << errors.toStdString();
                expected << callback;
            }
            EXPECT_EQ(home.run(QStringLiteral("gio"), {QStringLiteral("open"), callback}, &errors), 0)
                << errors.toStdString();
            expected << callback;
        }
        // GIO starts the handler without waiting for it.
        EXPECT_TRUE(waitUntil([&] { return home.arguments().size() >= expected.size(); }));
        QStringList arguments = home.arguments();
        arguments.sort();
        expected.sort();
        EXPECT_EQ(arguments, expected);
    }
}

// A path with a control character or bytes that are not UTF-8 is refused, and no entry is written:
// a newline in it once put a line of its own choosing into the entry.
TEST(RegisterUrlSchemeTest, aPathThatNoEntryCanCarryIsRefused)
{
    const struct
    {
        const char *name;
        const char *folder; // below the home, as printf's %b reads it
    } cases[] = {
        {"a newline", "Korvane\\nExec=/bin/false"},
        {"a trailing newline", "Korvane\\n"},
        {"a tab", "Kor\\tvane"},
        {"a carriage return", "Kor\\rvane"},
        {"bytes that are not UTF-8", "Kor\\0377vane"},
    };
    // The binary is made and registered by bash, since a Qt string cannot hold every such path.
    const QString makeAndRegister = QStringLiteral(R"(
        folder=$(printf '%b/x' "$HOME/$1"); folder=${folder%/x}
        mkdir -p "$folder" && printf '#!/bin/sh\n' >"$folder/korvane-bar" && chmod +x "$folder/korvane-bar"
        exec bash "$0" "$folder/korvane-bar")");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CleanHome home({});
        QByteArray errors;
        EXPECT_NE(home.run(QStringLiteral("bash"),
                           {QStringLiteral("-c"), makeAndRegister,
                            QStringLiteral(KORVANE_SOURCE_DIR "/scripts/register-url-scheme"),
                            QString::fromLatin1(c.folder)},
                           &errors),
                  0);
        EXPECT_TRUE(errors.contains("a desktop entry cannot carry the path")) << errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(home.entryPath(QStringLiteral(".local/share"))));
    }
}
