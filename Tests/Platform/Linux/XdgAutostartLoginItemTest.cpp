#include "Platform/Linux/XdgAutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvane::platform::XdgAutostartLoginItem;

namespace {

const QString bundleId = QStringLiteral("com.korvane.KorvaneBar");

class XdgAutostartLoginItemTest : public ::testing::Test
{
protected:
    XdgAutostartLoginItem item(const QString &executable = QStringLiteral("/opt/korvane/korvane-bar")) const
    {
        return XdgAutostartLoginItem(bundleId, executable, home.path());
    }

    QString entryPath() const
    {
        return home.filePath(QStringLiteral("autostart/") + bundleId + QStringLiteral(".desktop"));
    }

    void writeEntry(const QByteArray &content) const
    {
        QDir(home.path()).mkpath(QStringLiteral("autostart"));
        QFile file(entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray entry() const
    {
        QFile file(entryPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir home;
};

} // namespace

TEST_F(XdgAutostartLoginItemTest, readsTheEntryThatIsThere)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        bool enabled;
    };
    const Case cases[] = {
        {"ours", "[Desktop Entry]\nType=Application\nExec=/opt/korvane/korvane-bar\n", true},
        {"ours with arguments", "[Desktop Entry]\nExec=/opt/korvane/korvane-bar --quiet %u\n", true},
        {"quoted", "[Desktop Entry]\nExec=\"/opt/korvane/korvane-bar\"\n", true},
        {"not hidden", "[Desktop Entry]\nHidden=false\nExec=/opt/korvane/korvane-bar\n", true},
        {"hidden", "[Desktop Entry]\nHidden=true\nExec=/opt/korvane/korvane-bar\n", false},
        {"another binary", "[Desktop Entry]\nExec=/usr/bin/korvane-bar\n", false},
        {"a binary that only starts like ours", "[Desktop Entry]\nExec=/opt/korvane/korvane-bar-old\n",
         false},
        {"no Exec", "[Desktop Entry]\nType=Application\n", false},
        {"Exec of another group", "[Desktop Action quit]\nExec=/opt/korvane/korvane-bar\n", false},
        {"unterminated quote", "[Desktop Entry]\nExec=\"/opt/korvane/korvane-bar\n", false},
    };
    for (const Case &testCase : cases) {
        writeEntry(testCase.content);
        EXPECT_EQ(item().isEnabled(), testCase.enabled) << testCase.name;
    }
}

TEST_F(XdgAutostartLoginItemTest, isDisabledWithoutAnEntry)
{
    EXPECT_FALSE(item().isEnabled());
}

TEST_F(XdgAutostartLoginItemTest, enablingWritesAnEntryThatStartsThisBinary)
{
    auto loginItem = item();
    ASSERT_TRUE(loginItem.enable());

    EXPECT_TRUE(loginItem.isEnabled());
    EXPECT_EQ(entry(), "[Desktop Entry]\nType=Application\nName=Korvane\nExec=/opt/korvane/korvane-bar\n"
                       "Terminal=false\n");
    EXPECT_FALSE(item(QStringLiteral("/usr/bin/korvane-bar")).isEnabled());
}

TEST_F(XdgAutostartLoginItemTest, aPathWithReservedCharactersIsQuotedAndReadBack)
{
    auto loginItem = item(QStringLiteral("/home/ann/My \"Apps\"/back\\slash $HOME/korvane-bar"));
    ASSERT_TRUE(loginItem.enable());

    EXPECT_TRUE(loginItem.isEnabled());
    EXPECT_TRUE(entry().contains(R"(Exec="/home/ann/My \\"Apps\\"/back\\\\slash \\$HOME/korvane-bar")"))
        << entry().toStdString();
}

TEST_F(XdgAutostartLoginItemTest, enablingReplacesAHiddenEntry)
{
    writeEntry("[Desktop Entry]\nHidden=true\nExec=/opt/korvane/korvane-bar\n");
    auto loginItem = item();

    ASSERT_TRUE(loginItem.enable());
    EXPECT_TRUE(loginItem.isEnabled());
    EXPECT_FALSE(entry().contains("Hidden"));
}

TEST_F(XdgAutostartLoginItemTest, disablingDeletesTheEntry)
{
    auto loginItem = item();
    ASSERT_TRUE(loginItem.enable());

    ASSERT_TRUE(loginItem.disable());
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_FALSE(loginItem.isEnabled());
    EXPECT_TRUE(loginItem.disable()) << "nothing to delete is no failure";
}

TEST_F(XdgAutostartLoginItemTest, reportsWhatCannotBeChanged)
{
    // A folder where the entry should be can be neither replaced nor deleted, even by root.
    QDir(home.path()).mkpath(QStringLiteral("autostart/") + bundleId + QStringLiteral(".desktop"));
    auto loginItem = item();

    EXPECT_FALSE(loginItem.enable());
    EXPECT_FALSE(loginItem.disable());
    EXPECT_FALSE(loginItem.isEnabled());
}

TEST_F(XdgAutostartLoginItemTest, reportsAnAutostartFolderThatCannotBeMade)
{
    QFile blocker(home.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_FALSE(item().enable());
}
