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
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace korvane::platform;
using namespace korvane::testing;

namespace {

const QUrl callback(
    QStringLiteral("com.korvane.korvanebar://callback?state=s&rotating_token_nonce=n&created_session_id=c"));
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

    CallbackRelay::HandOver forward(const QUrl &url = callback)
    {
        return finish(CallbackRelay::forwardToRunningInstance(path(), url, clock)).value.value();
    }

    // Lets a hand-over try again and again as time passes, a pause between tries at a time, until
    // the condition holds or the steps run out.
    bool retryUntil(const std::function<bool()> &condition, int steps)
    {
        for (int step = 0; step < steps && !condition(); ++step) {
            waitUntil([&] { return condition() || clock.nextDue() == CallbackRelay::retryPause; });
            clock.advance(CallbackRelay::retryPause);
        }
        return waitUntil(condition);
    }

    QTemporaryDir folder;
    FakeClock clock;
};

// A socket that listens at the path but never accepts, its queue full: a live instance that cannot
// take a connection for a moment.
class JammedListener
{
public:
    explicit JammedListener(const QString &path)
    {
        const sockaddr_un address = addressOf(path);
        m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 0);
        for (;;) {
            const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            m_queued.push_back(client);
            if (::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
                break;
        }
    }
    ~JammedListener()
    {
        for (const int client : m_queued)
            ::close(client);
        ::close(m_listener);
    }

private:
    int m_listener = -1;
    std::vector<int> m_queued;
};

} // namespace

TEST_F(CallbackRelayTest, handsTheUrlOrTheWishToReopenToTheRunningInstance)
{
    CallbackRelay running(path(), clock);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &CallbackRelay::received);
    QSignalSpy reopened(&running, &CallbackRelay::reopened);

    EXPECT_EQ(forward(), CallbackRelay::HandOver::taken);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toUrl(), callback);

    EXPECT_EQ(finish(CallbackRelay::reopenRunningInstance(path(), clock)).value,
              CallbackRelay::HandOver::taken);
    EXPECT_EQ(reopened.size(), 1);
    EXPECT_EQ(received.size(), 1);
}

// A second start that comes before the instance listens tries again until it does, or the bound passes.
TEST_F(CallbackRelayTest, theHandOverIsTriedAgainUntilTheInstanceListensOrTheBoundPasses)
{
    const auto unserved = watch(CallbackRelay::forwardToRunningInstance(path(), callback, clock));
    clock.advance(CallbackRelay::handOverBound - CallbackRelay::retryPause);
    EXPECT_FALSE(unserved->finished);
    clock.advance(CallbackRelay::retryPause);
    ASSERT_TRUE(waitUntil([&] { return unserved->finished; }));
    EXPECT_EQ(unserved->value, CallbackRelay::HandOver::undelivered);

    const auto early = watch(CallbackRelay::forwardToRunningInstance(path(), callback, clock));
    clock.advance(CallbackRelay::handOverBound / 2);
    CallbackRelay running(path(), clock);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &CallbackRelay::received);
    ASSERT_TRUE(retryUntil([&] { return early->finished; }, 2));
    EXPECT_EQ(early->value, CallbackRelay::HandOver::taken);
    EXPECT_EQ(received.size(), 1);
}

// Every place taken, the hand-over is not lost: it is tried again until a place is free.
TEST_F(CallbackRelayTest, aHandOverWhileAllPlacesAreTakenWaitsForAFreePlace)
{
    CallbackRelay running(path(), clock);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &CallbackRelay::received);
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int index = 0; index < CallbackRelay::connectionLimit; ++index) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(path());
    }
    ASSERT_TRUE(waitUntil([&] { return clock.sleeperCount() == CallbackRelay::connectionLimit; }));

    const auto handing = watch(CallbackRelay::forwardToRunningInstance(path(), callback, clock));
    // Each step waits for the pause after a try the relay closed unanswered.
    for (int tries = 0; tries < 4; ++tries) {
        ASSERT_TRUE(waitUntil([&] { return clock.nextDue() == CallbackRelay::retryPause; }));
        clock.advance(CallbackRelay::retryPause);
    }
    EXPECT_FALSE(handing->finished);
    EXPECT_TRUE(received.isEmpty());
    // The silent ones are closed once idle, well within the hand-over's bound.
    static_assert(CallbackRelay::idleLimit < CallbackRelay::handOverBound);
    ASSERT_TRUE(retryUntil([&] { return handing->finished; },
                           int(CallbackRelay::idleLimit / CallbackRelay::retryPause)));
    EXPECT_EQ(handing->value, CallbackRelay::HandOver::taken);
    EXPECT_EQ(received.size(), 1);
}

// A sender that gave up before the instance could read it has told its user that it failed: what it
// sent is dropped rather than acted upon behind that user's back.
TEST_F(CallbackRelayTest, whatASenderGaveUpOnIsDropped)
{
    CallbackRelay running(path(), clock);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &CallbackRelay::received);
    {
        QLocalSocket gaveUp;
        gaveUp.connectToServer(path());
        ASSERT_TRUE(gaveUp.waitForConnected(0) || gaveUp.state() == QLocalSocket::ConnectedState);
        gaveUp.write(callback.toEncoded() + '\n');
        ASSERT_TRUE(gaveUp.waitForBytesWritten(0) || gaveUp.bytesToWrite() == 0);
    }
    EXPECT_EQ(forward(), CallbackRelay::HandOver::taken);
    EXPECT_EQ(received.size(), 1);
}

// A line longer than the relay takes is refused, at either end, and never cut to a shorter URL.
TEST_F(CallbackRelayTest, anOverlongLineIsRefusedNotCut)
{
    CallbackRelay running(path(), clock);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &CallbackRelay::received);
    const QByteArray longUrl = callback.toEncoded() + "&pad=" + QByteArray(CallbackRelay::longestLine, 'x');

    for (const QByteArray &sent : {longUrl + '\n', longUrl}) {
        QLocalSocket raw;
        raw.connectToServer(path());
        ASSERT_TRUE(waitUntil([&] { return raw.state() == QLocalSocket::ConnectedState; }));
        raw.write(sent);
        QByteArray answer;
        EXPECT_TRUE(waitUntil([&] {
            answer += raw.readAll();
            return raw.state() == QLocalSocket::UnconnectedState;
        }));
        EXPECT_EQ(answer + raw.readAll(), "refused\n") << sent.size();
    }
    EXPECT_EQ(forward(QUrl::fromEncoded(longUrl)), CallbackRelay::HandOver::refused);
    EXPECT_TRUE(received.isEmpty());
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

// A listener that cannot accept for a moment is alive: its socket is never taken away.
TEST_F(CallbackRelayTest, aLiveSocketIsNeverRemovedEvenWhenItCannotAccept)
{
    const auto inode = [this] {
        struct stat info
        {};
        return ::stat(QFile::encodeName(path()).constData(), &info) == 0 ? info.st_ino : 0;
    };
    const JammedListener jammed(path());
    const auto before = inode();
    ASSERT_NE(before, 0U);
    CallbackRelay second(path(), clock);
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(second.errorString().contains(path()));
    EXPECT_EQ(inode(), before);
}

// A folder too deep for a socket address, as a long home folder without a runtime folder gives.
TEST_F(CallbackRelayTest, servesAndHandsOverAtAPathTooLongForASocketAddress)
{
    const QString deep = folder.filePath(QString(60, u'd') + u'/' + QString(60, u'e'));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString longPath = deep + QStringLiteral("/relay");
    ASSERT_GE(QFile::encodeName(longPath).size(), qsizetype(sizeof(sockaddr_un::sun_path)));
    {
        CallbackRelay running(longPath, clock);
        ASSERT_TRUE(running.listen()) << running.errorString().toStdString();
        QSignalSpy received(&running, &CallbackRelay::received);
        EXPECT_EQ(finish(CallbackRelay::forwardToRunningInstance(longPath, callback, clock)).value,
                  CallbackRelay::HandOver::taken);
        EXPECT_EQ(received.size(), 1);
        EXPECT_TRUE(QFileInfo::exists(longPath));
    }
    EXPECT_FALSE(QFileInfo::exists(longPath));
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
    EXPECT_EQ(forward(), CallbackRelay::HandOver::taken);
    EXPECT_EQ(received.size(), 1);
}

// At the descriptor limit a callback stays queued; the socket is neither closed nor removed.
TEST_F(CallbackRelayTest, outOfDescriptorsItKeepsListeningAndTakesTheCallbackLater)
{
    CallbackRelay running(path(), clock);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &CallbackRelay::received);
    // The calls made in the shortage, once with descriptors to spare: the undefined-behaviour
    // sanitizer checks the first member call on each type with a pipe, which it could not open then.
    ASSERT_EQ(forward(), CallbackRelay::HandOver::taken);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1 && clock.sleeperCount() == 0; }));
    QSocketNotifier(QSocketNotifier::Read).setEnabled(false);
    std::shared_ptr<Outcome<CallbackRelay::HandOver>> handing;
    {
        DescriptorShortage shortage;
        handing = watch(CallbackRelay::forwardToRunningInstance(path(), callback, clock));
        shortage.takeTheRest();
        // The relay's pause after the failed accept, and the sender's wait for an answer.
        ASSERT_TRUE(waitUntil([&] { return clock.sleeperCount() == 2; })) << "no pause after a failed accept";
        EXPECT_EQ(received.size(), 1);
    }
    EXPECT_TRUE(QFile::exists(path()));

    clock.advance(CallbackRelay::acceptPause);
    EXPECT_TRUE(waitUntil([&] { return received.size() == 2 && handing->finished; }));
    EXPECT_EQ(handing->value, CallbackRelay::HandOver::taken);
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
    const auto handing = watch(CallbackRelay::forwardToRunningInstance(path(), callback, clock));
    clock.advance(CallbackRelay::handOverBound);
    ASSERT_TRUE(waitUntil([&] { return handing->finished; }));
    EXPECT_EQ(handing->value, CallbackRelay::HandOver::undelivered);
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
    ASSERT_EQ(forward(own), CallbackRelay::HandOver::taken);
    EXPECT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toUrl(), own);
}
