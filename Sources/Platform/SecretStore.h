#pragma once

#include <QCoroTask>
#include <QString>

namespace korvane::platform {

// What a read of the secret store found: the secret, nothing (the store says so), or no answer to
// rely on (the store is absent, locked, refused or failed), with the store's reason for the log.
struct SecretRead
{
    enum class Outcome { found, nothingStored, failed };

    Outcome outcome = Outcome::nothingStored;
    QString secret; // when found
    QString reason; // when failed; never holds a secret

    static SecretRead found(QString secret) { return {Outcome::found, std::move(secret), {}}; }
    static SecretRead nothingStored() { return {}; }
    static SecretRead failed(QString reason) { return {Outcome::failed, {}, std::move(reason)}; }

    friend bool operator==(const SecretRead &, const SecretRead &) = default;
};

// Secrets of the user, such as the identity client's token, each under a service name and a key.
// Writes and removals never fail: a store that cannot keep a secret on disk keeps it until the
// process ends.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    virtual QCoro::Task<SecretRead> read(QString service, QString key) = 0;
    virtual QCoro::Task<> write(QString service, QString key, QString secret) = 0;
    virtual QCoro::Task<> remove(QString service, QString key) = 0;
};

} // namespace korvane::platform
