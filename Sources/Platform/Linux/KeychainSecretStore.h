#pragma once

#include "Platform/SecretStore.h"

#include <QDBusConnection>
#include <QHash>

namespace QKeychain {
class Job;
}

namespace korvane::platform {

// Secrets in the Secret Service through QtKeychain. A read tells "nothing stored" only when the
// service says so; any other error is a failed read, with QtKeychain's reason. When a secret cannot be
// written (no session bus, no keyring, access refused), every secret lives in memory from then on and
// one warning says so; nothing is ever written in the clear.
class KeychainSecretStore : public SecretStore
{
public:
    // The session bus that QtKeychain talks to, asked directly when it finds nothing.
    explicit KeychainSecretStore(QDBusConnection bus);

    QCoro::Task<SecretRead> read(QString service, QString key) override;
    QCoro::Task<> write(QString service, QString key, QString secret) override;
    QCoro::Task<> remove(QString service, QString key) override;

private:
    static QCoro::Task<> run(QKeychain::Job *job);
    QCoro::Task<SecretRead> confirmNothingStored(QString service, QString key) const;
    void keepInMemoryFromNowOn();

    QDBusConnection m_bus;
    bool m_memoryOnly = false;
    QHash<std::pair<QString, QString>, QString> m_memory;
};

} // namespace korvane::platform
