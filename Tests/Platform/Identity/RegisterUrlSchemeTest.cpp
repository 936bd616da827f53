#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(RegisterUrlSchemeTest, writesADesktopEntryThatStartsTheBinaryWithTheUrl)
{
    const QTemporaryDir home;
    const QString binary = home.filePath(QStringLiteral("Korvane $dev/korvane"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(binary).path()));
    ASSERT_TRUE(QFile(binary).open(QIODevice::WriteOnly));
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(KORVANE_SOURCE_DIR "/scripts/register-url-scheme"), binary});
    ASSERT_TRUE(script.waitForFinished(30'000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();

    QFile entry(home.filePath(QStringLiteral("data/applications/com.korvane.KorvaneBar.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n');
    EXPECT_EQ(lines.value(0), QStringLiteral("[Desktop Entry]"));
    EXPECT_TRUE(lines.contains(QStringLiteral("MimeType=x-scheme-handler/com.korvane.korvanebar;")));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Exec=\"%1\" %u").arg(home.filePath(QStringLiteral("Korvane \\\\$dev/korvane")))))
        << lines.join(u'\n').toStdString();
}
