#include "Platform/Linux/KeychainSecretStore.h"

#include "Support/Await.h"
#include "Support/FakeSecretService.h"
#include "Support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvane::platform;
using namespace korvane::testing;

namespace {

QStringList warnings;

void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type >= QtWarningMsg)
        warnings.append(message);
}

// Environment variables set while it exists, as they were afterwards.
class Environment
{
public:
    explicit Environment(std::initializer_list<std::pair<const char *, QByteArray>> values)
    {
        for (const auto &[name, value] : values) {
            m_previous.append({name, qgetenv(name)});
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    ~Environment()
    {
        for (const auto &[name, value] : m_previous) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

private:
    QList<std::pair<const char *, QByteArray>> m_previous;
};

// The session bus that QtKeychain (through libsecret) finds while it exists; no display, so no bus is
// launched in its place.
class SessionBusAddress : public Environment
{
public:
    explicit SessionBusAddress(const QByteArray &address)
        : Environment({{"DBUS_SESSION_BUS_ADDRESS", address}, {"DISPLAY", QByteArray()}})
    {}
};

const QString service = QStringLiteral("com.korvane.test");

SecretRead read(KeychainSecretStore &store, const QString &key)
{
    const auto reading = finish(store.read(service, key));
    EXPECT_TRUE(reading.succeeded());
    return reading.value.value_or(SecretRead::failed(QStringLiteral("the read did not end")));
}


} // namespace

// Without a session bus the Secret Service cannot be reached, whatever the machine has: a read says
// it failed, never that nothing is stored, and written secrets live in memory.
TEST(KeychainSecretStoreTest, withoutSecretServiceKeepsSecretsInMemoryAndWarnsOnce)
{
    const SessionBusAddress bus("unix:path=/nonexistent/korvane-test-bus");
    const UnreachableBus unreachable(QStringLiteral("korvane-unreachable-session-bus"));
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);

    KeychainSecretStore store(unreachable.connection());
    const QString secret = QStringLiteral("client-token-that-stays-secret");
    EXPECT_EQ(read(store, QStringLiteral("client")).outcome, SecretRead::Outcome::failed);
    ASSERT_TRUE(finish(store.write(service, QStringLiteral("client"), secret)).succeeded());
    EXPECT_EQ(read(store, QStringLiteral("client")), SecretRead::found(secret));
    EXPECT_EQ(read(store, QStringLiteral("other")).outcome, SecretRead::Outcome::failed);
    ASSERT_TRUE(finish(store.remove(service, QStringLiteral("client"))).succeeded());
    EXPECT_EQ(read(store, QStringLiteral("client")).outcome, SecretRead::Outcome::failed);

    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_FALSE(warnings.join(u'\n').contains(secret));
}

// Only the Secret Service's own "not found" means nothing is stored: a service that is missing from
// the bus, locked, refusing or failing leaves the read failed, with a reason.
TEST(KeychainSecretStoreTest, aReadFailsUnlessTheServiceSaysNothingIsStored)
{
    const struct
    {
        const char *name;
        std::optional<QString> errorName; // none: nobody owns the service's name
    } cases[] = {
        {"no Secret Service on the bus", std::nullopt},
        {"locked", QStringLiteral("org.freedesktop.Secret.Error.IsLocked")},
        {"refusing", QStringLiteral("org.freedesktop.DBus.Error.AccessDenied")},
        {"failing", QStringLiteral("org.freedesktop.DBus.Error.Failed")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PrivateBus bus;
        const SessionBusAddress address(bus.address().toUtf8());
        std::optional<FakeSecretService> secrets;
        if (c.errorName) {
            secrets.emplace(bus.connect(), *c.errorName);
            ASSERT_TRUE(secrets->registered());
        }
        KeychainSecretStore store(bus.connect());
        const SecretRead answer = read(store, QStringLiteral("client"));
        EXPECT_EQ(answer.outcome, SecretRead::Outcome::failed);
        EXPECT_FALSE(answer.reason.isEmpty());
        if (secrets) {
            EXPECT_GT(secrets->calls(), 0);
        }
    }
}

// gnome-keyring started without unlocking its keyring, and nobody to ask for the password: QtKeychain
// finds nothing, yet the keyring holds the secret, so the read fails. (One keyring per process:
// libsecret keeps its session with the first one it met.)
TEST(KeychainSecretStoreTest, aLockedKeyringIsNoEmptyOne)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        GTEST_SKIP() << "gnome-keyring is not installed";
    const QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    PrivateBus bus;
    const SessionBusAddress address(bus.address().toUtf8());
    const Environment folders({{"XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8()},
                               {"XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toUtf8()}});
    const QDBusConnection watching = bus.connect();
    const auto startKeyring = [&](QProcess &keyring, bool unlocked) {
        QStringList arguments{QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
        if (unlocked)
            arguments.append(QStringLiteral("--unlock"));
        keyring.start(QStringLiteral("gnome-keyring-daemon"), arguments);
        if (unlocked)
            keyring.write("test-password");
        keyring.closeWriteChannel();
        return waitUntil([&] {
            return watching.interface()->isServiceRegistered(QString(FakeSecretService::serviceName)).value();
        });
    };
    const auto stopKeyring = [&](QProcess &keyring) {
        keyring.terminate();
        keyring.waitForFinished(5000);
        return waitUntil([&] {
            return !watching.interface()
                        ->isServiceRegistered(QString(FakeSecretService::serviceName))
                        .value();
        });
    };
    const QString secret = QStringLiteral("client-token-in-the-keyring");

    QProcess unlocked;
    ASSERT_TRUE(startKeyring(unlocked, true));
    {
        KeychainSecretStore store(bus.connect());
        EXPECT_EQ(read(store, QStringLiteral("client")), SecretRead::nothingStored());
        ASSERT_TRUE(finish(store.write(service, QStringLiteral("client"), secret)).succeeded());
        EXPECT_EQ(read(store, QStringLiteral("client")), SecretRead::found(secret));
    }
    ASSERT_TRUE(stopKeyring(unlocked));

    QProcess locked;
    ASSERT_TRUE(startKeyring(locked, false));
    {
        KeychainSecretStore store(bus.connect());
        const SecretRead answer = read(store, QStringLiteral("client"));
        EXPECT_EQ(answer.outcome, SecretRead::Outcome::failed);
        EXPECT_TRUE(answer.reason.contains(QStringLiteral("locked"))) << answer.reason.toStdString();
        EXPECT_EQ(read(store, QStringLiteral("other")), SecretRead::nothingStored());
    }
    EXPECT_TRUE(stopKeyring(locked));
}
