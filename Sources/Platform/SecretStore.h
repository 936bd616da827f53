#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace korvane::platform {

// Secrets of the user, such as the identity client's token, each under a service name and a key.
// Calls never fail: a store that cannot keep a secret on disk keeps it until the process ends.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // None when nothing is stored.
    virtual QCoro::Task<std::optional<QString>> read(QString service, QString key) = 0;
    virtual QCoro::Task<> write(QString service, QString key, QString secret) = 0;
    virtual QCoro::Task<> remove(QString service, QString key) = 0;
};

} // namespace korvane::platform
