#include "Platform/Linux/CallbackRelay.h"

#include "Support/Await.h"
#include "Support/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
const QString bundleId = QStringLiteral("com.korvane.KorvaneBar");
constexpr uid_t nobody = 65534;

sockaddr_un addressOf(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return address;
}

// Runs the step in a child process as the user nobody; the step may only make system calls and
// tells its result through the exit code. Returns the child, to be waited for with exitCodeOf().
pid_t asNobody(const std::function<int()> &step)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::setgid(nobody) == 0 && ::setuid(nobody) == 0 ? step() : 99);
    return child;
}

int exitCodeOf(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Leaves the process a single free descriptor, then none, until it goes.
class DescriptorShortage
{
public:
    DescriptorShortage()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_limit);
        int highest = 0;
        for (const QString &entry :
             QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
            highest = std::max(highest, entry.toInt());
        rlimit lowered = m_limit;
        lowered.rlim_cur = rlim_t(highest + 8);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        takeTheRest();
        ::close(m_fillers.back());
        m_fillers.pop_back();
    }
    ~DescriptorShortage()
    {
        for (const int filler : m_fillers)
            ::close(filler);
        ::setrlimit(RLIMIT_NOFILE, &m_limit);
    }

    void takeTheRest()
    {
        for (int filler = ::open("/dev/null", O_RDONLY | O_CLOEXEC); filler >= 0;
             filler = ::open("/dev/null", O_RDONLY | O_CLOEXEC))
            m_fillers.push_back(filler);
    }

private:
    rlimit m_limit{};
    std::vector<int> m_fillers;
};

class CallbackRelayTest : public ::testing::Test
{
protected:
    // The waits of a relay that is gone end on the event loop.
    void TearDown() override
    {
        clock.advance(std::chrono::hours(1));
        EXPECT_TRUE(waitUntil([this] { return clock.sleeperCount() == 0; }));
    }

    QString path() const { return folder.filePath(QStringLiteral("relay")); }

    QTemporaryDir folder;
    FakeClock clock;
};

} // namespace

TEST_F(CallbackRelayTest, handsTheUrlOrTheWishToReopenToTheRunningInstance)
{
    CallbackRelay running(path(), clock);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &CallbackRelay::received);
    QSignalSpy reopened(&running, &CallbackRelay::reopened);

    EXPECT_TRUE(CallbackRelay::forwardToRunningInstance(path(), callback));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0][0].toUrl(), callback);

    EXPECT_TRUE(CallbackRelay::reopenRunningInstance(path()));
    ASSERT_TRUE(waitUntil([&] { return reopened.size() == 1; }));
    EXPECT_EQ(received.size(), 1);
}

TEST_F(CallbackRelayTest, withoutRunningInstanceNothingTakesEither)
{
    EXPECT_FALSE(CallbackRelay::forwardToRunningInstance(path(), callback));
    EXPECT_FALSE(CallbackRelay::reopenRunningInstance(path()));
}

TEST_F(CallbackRelayTest, oneInstanceServesTakesOverWhatACrashLeftBehindAndCleansUp)
{
    {
        // A socket file that nobody serves any longer.
        QLocalServer crashed;
        ASSERT_TRUE(crashed.listen(path()));
        const QString file = crashed.fullServerName();
        crashed.close();
        QFile(file).open(QIODevice::WriteOnly); // close() removed it; leave one as a crash would
    }
    {
        CallbackRelay first(path(), clock);
        EXPECT_TRUE(first.listen());
        EXPECT_FALSE(CallbackRelay(path(), clock).listen());
    }
    EXPECT_FALSE(QFile::exists(path()));
}

// Connections that say nothing hold no descriptor for long, and only a few at once.
TEST_F(CallbackRelayTest, silentConnectionsAreCappedAndClosedWhenIdle)
{
    CallbackRelay running(path(), clock);
    ASSERT_TRUE(running.listen());
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    constexpr int beyond = 5;
    for (int index = 0; index < CallbackRelay::connectionLimit + beyond; ++index) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(path());
        ASSERT_TRUE(waitUntil([&] { return silent.back()->state() != QLocalSocket::ConnectingState; }));
    }
    const auto closed = [&] {
        return std::count_if(silent.cbegin(), silent.cend(), [](const auto &socket) {
            return socket->state() == QLocalSocket::UnconnectedState;
        });
    };
    ASSERT_TRUE(waitUntil(
        [&] { return closed() == beyond && clock.sleeperCount() == CallbackRelay::connectionLimit; }));

    clock.advance(CallbackRelay::idleLimit);
    EXPECT_TRUE(waitUntil([&] { return closed() == qsizetype(silent.size()); }));
    QSignalSpy received(&running, &CallbackRelay::received);
    EXPECT_TRUE(CallbackRelay::forwardToRunningInstance(path(), callback));
    EXPECT_TRUE(waitUntil([&] { return received.size() == 1; }));
}

// At the descriptor limit a callback stays queued; the socket is neither closed nor removed.
TEST_F(CallbackRelayTest, outOfDescriptorsItKeepsListeningAndTakesTheCallbackLater)
{
    CallbackRelay running(path(), clock);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &CallbackRelay::received);
    // The calls made in the shortage, once with descriptors to spare: the undefined-behaviour
    // sanitizer checks the first member call on each type with a pipe, which it could not open then.
    ASSERT_TRUE(CallbackRelay::forwardToRunningInstance(path(), callback));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1 && clock.sleeperCount() == 0; }));
    QSocketNotifier(QSocketNotifier::Read).setEnabled(false);
    {
        DescriptorShortage shortage;
        ASSERT_TRUE(CallbackRelay::forwardToRunningInstance(path(), callback));
        shortage.takeTheRest();
        ASSERT_TRUE(waitUntil([&] { return clock.sleeperCount() == 1; })) << "no pause after a failed accept";
        EXPECT_EQ(received.size(), 1);
    }
    EXPECT_TRUE(QFile::exists(path()));

    clock.advance(CallbackRelay::acceptPause);
    EXPECT_TRUE(waitUntil([&] { return received.size() == 2; }));
}

// Where another user could reach the socket, neither end takes the other for an instance of its own.
TEST_F(CallbackRelayTest, anotherUserIsNeverTakenForAnInstance)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    QFile::setPermissions(folder.path(), QFileDevice::Permissions::fromInt(0x7777));

    // Another user listens at the path first and reports whether anything reached it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const sockaddr_un address = addressOf(path());
    const pid_t listener = asNobody([&] {
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(server, 4) != 0)
            return 98;
        ::write(ready[1], "x", 1);
        const int connection = ::accept(server, nullptr, nullptr);
        char byte = 0;
        return int(::read(connection, &byte, 1) > 0);
    });
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_FALSE(CallbackRelay::forwardToRunningInstance(path(), callback));
    EXPECT_EQ(exitCodeOf(listener), 0) << "the callback reached another user";
    ::close(ready[0]);
    ::close(ready[1]);

    // And the instance drops whatever another user sends it.
    CallbackRelay running(path(), clock);
    ASSERT_TRUE(running.listen());
    QFile::setPermissions(path(), QFileDevice::Permissions::fromInt(0x7777));
    QSignalSpy received(&running, &CallbackRelay::received);
    const QByteArray forged = callback.toEncoded() + '\n';
    const pid_t sender = asNobody([&] {
        const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            return 98;
        return int(::write(client, forged.constData(), size_t(forged.size())) == forged.size());
    });
    ASSERT_EQ(exitCodeOf(sender), 1);
    const QUrl own(QStringLiteral("com.korvane.korvanebar://callback?state=own"));
    ASSERT_TRUE(CallbackRelay::forwardToRunningInstance(path(), own));
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toUrl(), own);
}

TEST(CallbackRelayPathTest, liesInAPrivateRuntimeFolderOrElseInAFolderOfTheUsersOwn)
{
    const QTemporaryDir runtime;
    const QTemporaryDir cache;
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
    const QString file = QStringLiteral("/com.korvane.KorvaneBar.%1.callback").arg(::getuid());
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    const QString fallback = cache.path() + u'/' + bundleId + file;

    struct Case
    {
        const char *what;
        std::optional<int> mode; // none: the variable is unset
        bool ownedByAnother = false;
        bool used = false;
    };
    const Case cases[] = {
        {"private", 0700, false, true}, {"readable by others", 0755, false, true},
        {"writable by everyone", 0777}, {"writable by the group", 0770},
        {"another user's", 0700, true}, {"unset", std::nullopt},
    };
    for (const Case &c : cases) {
        if (c.ownedByAnother && ::getuid() != 0)
            continue;
        if (c.mode) {
            ::chmod(QFile::encodeName(runtime.path()).constData(), mode_t(*c.mode));
            ::chown(QFile::encodeName(runtime.path()).constData(), c.ownedByAnother ? nobody : ::getuid(),
                    ::getgid());
            qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
        EXPECT_EQ(CallbackRelay::socketPath(bundleId), c.used ? runtime.path() + file : fallback) << c.what;
    }
    ::chown(QFile::encodeName(runtime.path()).constData(), ::getuid(), ::getgid());
    const auto everyone = QFile::Permissions::fromInt(0x7077); // owner, group, others
    EXPECT_EQ(QFileInfo(QFileInfo(fallback).path()).permissions() & everyone,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    restoreVariable("XDG_RUNTIME_DIR", runtimeBefore);
    restoreVariable("XDG_CACHE_HOME", cacheBefore);
}
