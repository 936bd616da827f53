#include "Platform/CallbackRelay.h"

#include "Support/Await.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace korvane::platform;
using namespace korvane::testing;

namespace {

void restoreVariable(const char *name, const QByteArray &value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

const QUrl callback(
    QStringLiteral("com.korvane.korvanebar://callback?state=s&rotating_token_nonce=n&created_session_id=c"));

class CallbackRelayTest : public ::testing::Test
{
protected:
    QString path() const { return folder.filePath(QStringLiteral("relay")); }

    QTemporaryDir folder;
};

} // namespace

TEST_F(CallbackRelayTest, handsTheUrlToTheRunningInstance)
{
    CallbackRelay running(path());
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &CallbackRelay::received);

    EXPECT_TRUE(CallbackRelay(path()).forwardToRunningInstance(callback));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0][0].toUrl(), callback);
}

TEST_F(CallbackRelayTest, withoutRunningInstanceNothingTakesTheUrl)
{
    EXPECT_FALSE(CallbackRelay(path()).forwardToRunningInstance(callback));
}

TEST_F(CallbackRelayTest, oneInstanceServesAndTakesOverWhatACrashLeftBehind)
{
    {
        // A socket file that nobody serves any longer.
        QLocalServer crashed;
        ASSERT_TRUE(crashed.listen(path()));
        const QString file = crashed.fullServerName();
        crashed.close();
        QFile(file).open(QIODevice::WriteOnly); // close() removed it; leave one as a crash would
    }
    CallbackRelay first(path());
    EXPECT_TRUE(first.listen());
    EXPECT_FALSE(CallbackRelay(path()).listen());
}

TEST(CallbackRelayPathTest, liesInTheRuntimeFolderOrElseInAFolderOfTheUsersOwn)
{
    const QTemporaryDir runtime;
    const QTemporaryDir cache;
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
    const QString bundleId = QStringLiteral("com.korvane.KorvaneBar");
    const QString file = QStringLiteral("/com.korvane.KorvaneBar.%1.callback").arg(getuid());

    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EXPECT_EQ(CallbackRelay::socketPath(bundleId), runtime.path() + file);

    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    const QString fallback = CallbackRelay::socketPath(bundleId);
    EXPECT_EQ(fallback, cache.path() + u'/' + bundleId + file);
    const auto everyone = QFile::Permissions::fromInt(0x7077); // owner, group, others
    EXPECT_EQ(QFileInfo(QFileInfo(fallback).path()).permissions() & everyone,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    restoreVariable("XDG_RUNTIME_DIR", runtimeBefore);
    restoreVariable("XDG_CACHE_HOME", cacheBefore);
}
