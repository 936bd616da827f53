#include "Platform/Linux/KeychainSecretStore.h"

#include "Support/Await.h"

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

} // namespace

// Without a session bus the Secret Service cannot be reached, whatever the machine has.
TEST(KeychainSecretStoreTest, withoutSecretServiceKeepsSecretsInMemoryAndWarnsOnce)
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvane-test-bus");
    qunsetenv("DISPLAY"); // no autolaunch of a bus
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);

    KeychainSecretStore store;
    const QString service = QStringLiteral("com.korvane.test");
    const QString secret = QStringLiteral("client-token-that-stays-secret");
    const auto stored = [&](const QString &key) {
        const auto reading = finish(store.read(service, key));
        EXPECT_TRUE(reading.succeeded());
        return reading.value.value_or(std::nullopt);
    };
    EXPECT_EQ(stored(QStringLiteral("client")), std::nullopt);
    ASSERT_TRUE(finish(store.write(service, QStringLiteral("client"), secret)).succeeded());
    EXPECT_EQ(stored(QStringLiteral("client")), secret);
    EXPECT_EQ(stored(QStringLiteral("other")), std::nullopt);
    ASSERT_TRUE(finish(store.remove(service, QStringLiteral("client"))).succeeded());
    EXPECT_EQ(stored(QStringLiteral("client")), std::nullopt);

    qInstallMessageHandler(previous);
    for (const auto &[name, value] :
         {std::pair{"DBUS_SESSION_BUS_ADDRESS", bus}, std::pair{"DISPLAY", display}}) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    EXPECT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_FALSE(warnings.join(u'\n').contains(secret));
}
