#pragma once

#include "Platform/SecretStore.h"

#include <QHash>
#include <QObject>

namespace korvane::testing {

// Keeps secrets in a map. Calls end at once, unless reads are held, so a test controls when a read
// ends.
class FakeSecretStore : public QObject, public platform::SecretStore
{
    Q_OBJECT

public:
    using QObject::QObject;

    QCoro::Task<std::optional<QString>> read(QString service, QString key) override;
    QCoro::Task<> write(QString service, QString key, QString secret) override;
    QCoro::Task<> remove(QString service, QString key) override;

    std::optional<QString> secret(const QString &service, const QString &key) const;
    void holdReads(bool hold) { m_holdReads = hold; }
    // Ends every held read.
    void release();

Q_SIGNALS:
    void released();

private:
    QHash<std::pair<QString, QString>, QString> m_secrets;
    bool m_holdReads = false;
};

} // namespace korvane::testing
