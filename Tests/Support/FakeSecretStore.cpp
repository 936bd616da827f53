#include "FakeSecretStore.h"

#include <QCoroSignal>

namespace korvane::testing {

QCoro::Task<std::optional<QString>> FakeSecretStore::read(QString service, QString key)
{
    if (m_holdReads) {
        auto releasing = qCoro(this, &FakeSecretStore::released);
        co_await releasing;
    }
    co_return secret(service, key);
}

QCoro::Task<> FakeSecretStore::write(QString service, QString key, QString secret)
{
    m_secrets.insert({service, key}, secret);
    co_return;
}

QCoro::Task<> FakeSecretStore::remove(QString service, QString key)
{
    m_secrets.remove({service, key});
    co_return;
}

std::optional<QString> FakeSecretStore::secret(const QString &service, const QString &key) const
{
    const auto found = m_secrets.constFind({service, key});
    return found == m_secrets.cend() ? std::nullopt : std::optional<QString>(*found);
}

void FakeSecretStore::release()
{
    m_holdReads = false;
    Q_EMIT released();
}

} // namespace korvane::testing
