#include "Platform/Linux/KeychainSecretStore.h"

#include "Support/Await.h"
#include "Support/FakeSecretService.h"
#include "Support/PrivateBus.h"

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

// The session bus that QtKeychain (through libsecret) finds while it exists; no display, so no bus is
// launched in its place.
class SessionBusAddress
{
public:
    explicit SessionBusAddress(const QByteArray &address)
        : m_bus(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
        , m_display(qgetenv("DISPLAY"))
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        qunsetenv("DISPLAY");
    }
    ~SessionBusAddress()
    {
        for (const auto &[name, value] :
             {std::pair{"DBUS_SESSION_BUS_ADDRESS", m_bus}, std::pair{"DISPLAY", m_display}}) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

private:
    QByteArray m_bus;
    QByteArray m_display;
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
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);

    KeychainSecretStore store;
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
        KeychainSecretStore store;
        const SecretRead answer = read(store, QStringLiteral("client"));
        EXPECT_EQ(answer.outcome, SecretRead::Outcome::failed);
        EXPECT_FALSE(answer.reason.isEmpty());
        if (secrets) {
            EXPECT_GT(secrets->calls(), 0);
        }
    }
}
