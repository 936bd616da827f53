#pragma once

#include "Platform/SecretStore.h"

#include <QHash>

namespace QKeychain {
class Job;
}

namespace korvane::platform {

// Secrets in the Secret Service through QtKeychain. When the Secret Service cannot be reached (no
// session bus, no keyring, access refused), every secret lives in memory from then on and one warning
// says so; nothing is ever written in the clear.
class KeychainSecretStore : public SecretStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString service, QString key) override;
    QCoro::Task<> write(QString service, QString key, QString secret) override;
    QCoro::Task<> remove(QString service, QString key) override;

private:
    static QCoro::Task<> run(QKeychain::Job *job);
    void keepInMemoryFromNowOn();

    bool m_memoryOnly = false;
    QHash<std::pair<QString, QString>, QString> m_memory;
};

} // namespace korvane::platform
