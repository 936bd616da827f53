#include "Platform/Linux/SingleInstance.h"

#include "Platform/Linux/CallbackRelay.h"
#include "Platform/Linux/InstanceLock.h"
#include "Support/PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <latch>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace korvane::platform;
using namespace korvane::testing;

namespace {

const QString bundleId = QStringLiteral("com.korvane.KorvaneBar");
const QString lockFile = QStringLiteral("instance.lock");
constexpr uid_t nobody = 65534;

void setMode(const QString &path, mode_t mode)
{
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// The XDG folders pointed elsewhere while it lives.
class Environment
{
public:
    Environment(const char *name, const QByteArray &value)
        : m_name(name)
        , m_before(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~Environment()
    {
        if (m_before.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_before);
    }
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

private:
    const char *m_name;
    QByteArray m_before;
};

} // namespace

// Many contenders at the same moment, as threads of one process: each open of the lock file is a
// contender of its own, so exactly one holds it.
TEST(SingleInstanceLock, ofManyAtOnceExactlyOneHoldsTheLock)
{
    const QTemporaryDir folder;
    setMode(folder.path(), 0700);
    constexpr int contenders = 16;
    for (int round = 0; round < 20; ++round) {
        std::latch start(contenders);
        std::vector<std::optional<InstanceLock>> locks(contenders);
        std::vector<std::thread> threads;
        for (int index = 0; index < contenders; ++index)
            threads.emplace_back([&, index] {
                start.arrive_and_wait();
                locks[size_t(index)].emplace(InstanceLock::take({folder.path()}, lockFile));
            });
        for (std::thread &thread : threads)
            thread.join();
        const auto held = std::count_if(locks.cbegin(), locks.cend(), [](const auto &lock) {
            return lock->state() == InstanceLock::State::held;
        });
        ASSERT_EQ(held, 1) << "round " << round;
    }
    // And the lock goes with its holder.
    EXPECT_EQ(InstanceLock::take({folder.path()}, lockFile).state(), InstanceLock::State::held);
}

TEST(SingleInstanceLock, takesTheFirstFolderOfTheUsersOwnThatCanHoldIt)
{
    const QTemporaryDir first;
    const QTemporaryDir second;
    setMode(second.path(), 0700);
    struct Case
    {
        const char *what;
        mode_t mode;
        bool ownedByAnother = false;
        bool directoryInTheWay = false; // the lock file cannot be made: as in a read-only folder
        bool used = false;
    };
    const Case cases[] = {
        {"private", 0700, false, false, true}, {"readable by others", 0755, false, false, true},
        {"writable by everyone", 0777},        {"writable by the group", 0770},
        {"another user's", 0700, true},        {"where the lock file cannot be made", 0700, false, true},
    };
    for (const Case &c : cases) {
        if (c.ownedByAnother && ::getuid() != 0)
            continue;
        setMode(first.path(), c.mode);
        ::chown(QFile::encodeName(first.path()).constData(), c.ownedByAnother ? nobody : ::getuid(),
                ::getgid());
        QFile::remove(first.filePath(lockFile));
        if (c.directoryInTheWay)
            QDir(first.path()).mkdir(lockFile);
        {
            const InstanceLock lock = InstanceLock::take({first.path(), second.path()}, lockFile);
            EXPECT_EQ(lock.state(), InstanceLock::State::held) << c.what;
            EXPECT_EQ(lock.folder(), c.used ? first.path() : second.path()) << c.what;
        }
        QDir(first.path()).rmdir(lockFile);
        ::chown(QFile::encodeName(first.path()).constData(), ::getuid(), ::getgid());
    }

    setMode(second.path(), 0777);
    const InstanceLock none = InstanceLock::take({second.path()}, lockFile);
    EXPECT_EQ(none.state(), InstanceLock::State::unavailable);
    EXPECT_TRUE(none.problem().contains(second.path()));
}

class SingleInstanceTest : public ::testing::Test
{
protected:
    SingleInstanceTest() { setMode(runtime.path(), 0700); }

    QTemporaryDir runtime;
    QTemporaryDir cache;
    Environment runtimeFolder{"XDG_RUNTIME_DIR", runtime.path().toLocal8Bit()};
    Environment cacheFolder{"XDG_CACHE_HOME", cache.path().toLocal8Bit()};
};

// While one instance holds the lock a second start never becomes an instance: it is told where to
// hand over, and never binds the socket.
TEST_F(SingleInstanceTest, aSecondStartHandsOverToTheOneHoldingTheLock)
{
    const UnreachableBus noBus(QStringLiteral("single-instance-no-bus"));
    const QString socket = CallbackRelay::socketPath(runtime.path(), bundleId);
    {
        const SingleInstance first = SingleInstance::claim(bundleId, noBus.connection());
        EXPECT_TRUE(first.isFirst());
        EXPECT_EQ(first.socketPath(), socket);
        const SingleInstance second = SingleInstance::claim(bundleId, noBus.connection());
        EXPECT_FALSE(second.isFirst());
        EXPECT_EQ(second.socketPath(), socket);
    }
    EXPECT_TRUE(SingleInstance::claim(bundleId, noBus.connection()).isFirst());
}

// Neither the runtime folder nor the cache folder can hold the lock: the session bus decides, and
// without one the start runs alone.
TEST_F(SingleInstanceTest, withoutAUsableFolderTheSessionBusDecides)
{
    setMode(runtime.path(), 0777);
    QFile(cache.path() + u'/' + bundleId).open(QIODevice::WriteOnly); // a file where the folder would be
    PrivateBus bus;
    {
        const SingleInstance first = SingleInstance::claim(bundleId, bus.connect());
        EXPECT_TRUE(first.isFirst());
        EXPECT_TRUE(first.socketPath().isEmpty());
        const SingleInstance second = SingleInstance::claim(bundleId, bus.connect());
        EXPECT_FALSE(second.isFirst());
        EXPECT_TRUE(second.socketPath().isEmpty());
    }
    const UnreachableBus noBus(QStringLiteral("single-instance-no-bus"));
    EXPECT_TRUE(SingleInstance::claim(bundleId, noBus.connection()).isFirst());
}
