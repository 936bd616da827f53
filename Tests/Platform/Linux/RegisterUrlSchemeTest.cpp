// scripts/register-url-scheme against the real openers: generic xdg-open (a clean home, a display and
// no desktop environment, as a plain window manager has) and GIO, with each spelling of the return
// address's scheme, for binaries whose paths need quoting and for those that do not.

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

    QStringList entry(const QString &dataFolder) const
    {
        QFile file(path(dataFolder + QStringLiteral("/applications/com.korvane.KorvaneBar.desktop")));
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
    const struct
    {
        const char *name;
        QString binary;     // below the home
        QString dataFolder; // below the home; empty: the default
        QString exec;       // the expected Exec, the home written as "~"
        bool genericXdgOpen;
    } cases[] = {
        {"a plain path", QStringLiteral("bin/korvane-bar"), {}, QStringLiteral("~/bin/korvane-bar %u"), true},
        {"a path with a space and a dollar",
         QStringLiteral("Korvane $dev/korvane-bar"),
         {},
         QStringLiteral("~/.local/share/com.korvane.KorvaneBar/korvane-bar %u"),
         true},
        {"a data folder with a space too", QStringLiteral("Korvane $dev/korvane-bar"),
         QStringLiteral("my data"), QStringLiteral("\"~/Korvane \\\\$dev/korvane-bar\" %u"), false},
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

        const QStringList entry =
            home.entry(c.dataFolder.isEmpty() ? QStringLiteral(".local/share") : c.dataFolder);
        EXPECT_EQ(entry.value(0), QStringLiteral("[Desktop Entry]"));
        EXPECT_TRUE(entry.contains(QStringLiteral(
            "MimeType=x-scheme-handler/com.korvane.KorvaneBar;x-scheme-handler/com.korvane.korvanebar;")));
        QString exec = c.exec;
        exec.replace(u'~', home.root());
        EXPECT_TRUE(entry.contains(QStringLiteral("Exec=") + exec)) << entry.join(u'\n').toStdString();

        QStringList expected;
        for (const QString &callback : callbacks) {
            if (c.genericXdgOpen) {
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
