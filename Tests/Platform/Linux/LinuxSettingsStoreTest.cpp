#include "Platform/Linux/LinuxSettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvane::platform;

class LinuxSettingsStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("settings.ini"));
};

TEST_F(LinuxSettingsStoreTest, keepsWritesForTheNextStart)
{
    {
        LinuxSettingsStore store(path);
        store.setBoolean(QStringLiteral("push.on"), true);
        store.setText(QStringLiteral("push.deviceId"), QStringLiteral("dev/1 ü"));
        store.setText(QStringLiteral("gone"), QStringLiteral("x"));
        store.remove(QStringLiteral("gone"));
    }
    const LinuxSettingsStore reopened(path);
    EXPECT_EQ(reopened.boolean(QStringLiteral("push.on")), true);
    EXPECT_EQ(reopened.text(QStringLiteral("push.deviceId")), QStringLiteral("dev/1 ü"));
    EXPECT_EQ(reopened.text(QStringLiteral("gone")), std::nullopt);
}

TEST_F(LinuxSettingsStoreTest, treatsAnythingButTrueOrFalseAsNothingStored)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[push]\non=maybe\noff=false\n");
    file.close();

    const LinuxSettingsStore store(path);
    EXPECT_EQ(store.boolean(QStringLiteral("push/on")), std::nullopt);
    EXPECT_EQ(store.boolean(QStringLiteral("push/off")), false);
    EXPECT_EQ(store.boolean(QStringLiteral("absent")), std::nullopt);
}
