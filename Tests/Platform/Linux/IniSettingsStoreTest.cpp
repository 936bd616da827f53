#include "Platform/Linux/IniSettingsStore.h"

#include "Support/Await.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvane::platform;

class IniSettingsStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("settings.ini"));
};

TEST_F(IniSettingsStoreTest, keepsWritesForTheNextStart)
{
    {
        IniSettingsStore store(path);
        store.setBoolean(QStringLiteral("push.on"), true);
        store.setText(QStringLiteral("push.deviceId"), QStringLiteral("dev/1 ü"));
        store.setText(QStringLiteral("gone"), QStringLiteral("x"));
        store.remove(QStringLiteral("gone"));
    }
    const IniSettingsStore reopened(path);
    EXPECT_EQ(reopened.boolean(QStringLiteral("push.on")), true);
    EXPECT_EQ(reopened.text(QStringLiteral("push.deviceId")), QStringLiteral("dev/1 ü"));
    EXPECT_EQ(reopened.text(QStringLiteral("gone")), std::nullopt);
}

TEST_F(IniSettingsStoreTest, treatsAnythingButTrueOrFalseAsNothingStored)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[push]\non=maybe\noff=false\n");
    file.close();

    const IniSettingsStore store(path);
    EXPECT_EQ(store.boolean(QStringLiteral("push/on")), std::nullopt);
    EXPECT_EQ(store.boolean(QStringLiteral("push/off")), false);
    EXPECT_EQ(store.boolean(QStringLiteral("absent")), std::nullopt);
}

// What cannot be a settings file of this application is not read: the start takes the defaults at
// once (a FIFO used to hold it forever), keeps changes for the run, and leaves the file as it was.
TEST_F(IniSettingsStoreTest, refusesWhatIsNoSettingsFileAndLeavesItAsItIs)
{
    const QString fifo = folder.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray oversized = "[push]\non=true\n;" + QByteArray(IniSettingsStore::largestFile, 'x') + '\n';
    const struct
    {
        const char *what;
        std::function<void()> make;
        bool keepsContent = false;
    } cases[] = {
        {"a FIFO", [&] { ::mkfifo(QFile::encodeName(path).constData(), 0600); }},
        {"a file larger than any settings file",
         [&] {
             QFile file(path);
             file.open(QIODevice::WriteOnly);
             file.write(oversized);
         },
         true},
        {"a link to a FIFO", [&] { QFile::link(fifo, path); }},
        {"a link to a device", [&] { QFile::link(QStringLiteral("/dev/null"), path); }},
        {"a folder", [&] { QDir().mkdir(path); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const QFileInfo before(path);
        auto opening =
            std::async(std::launch::async, [&] { return std::make_unique<IniSettingsStore>(path); });
        if (opening.wait_for(korvane::testing::defaultBound) != std::future_status::ready) {
            // Let a reader stuck on a FIFO go, so that the test can end.
            ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
            ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
            ADD_FAILURE() << "opening the settings did not end";
        }
        const std::unique_ptr<IniSettingsStore> store = opening.get();
        EXPECT_EQ(store->boolean(QStringLiteral("push/on")), std::nullopt);
        store->setBoolean(QStringLiteral("push.on"), true);
        EXPECT_EQ(store->boolean(QStringLiteral("push.on")), true);
        store->remove(QStringLiteral("push.on"));
        EXPECT_EQ(store->boolean(QStringLiteral("push.on")), std::nullopt);

        const QFileInfo after(path);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.isFile(), before.isFile());
        if (c.keepsContent) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), oversized);
        }
        if (after.isDir())
            QDir().rmdir(path);
        else
            QFile::remove(path);
    }
}
