#include "Support/FakeSecretStore.h"

#include "Support/Await.h"

#include <QCoroSignal>

#include <stdexcept>

namespace korvane::testing {

QCoro::Task<> FakeSecretStore::gate()
{
    switch (m_answers) {
    case Answers::atOnce:
        co_return;
    case Answers::later: {
        ++m_waiting;
        auto turning = qCoro(this, &FakeSecretStore::turned);
        QMetaObject::invokeMethod(this, &FakeSecretStore::turned, Qt::QueuedConnection);
        co_await turning;
        --m_waiting;
        co_return;
    }
    case Answers::held: {
        ++m_waiting;
        auto releasing = qCoro(this, &FakeSecretStore::released);
        co_await releasing;
        --m_waiting;
        co_return;
    }
    case Answers::failing:
        throw std::runtime_error("The secret store broke");
    }
}

QCoro::Task<std::optional<QString>> FakeSecretStore::read(QString service, QString key)
{
    auto passing = gate();
    co_await passing;
    co_return secret(service, key);
}

QCoro::Task<> FakeSecretStore::write(QString service, QString key, QString secret)
{
    auto passing = gate();
    co_await passing;
    m_secrets.insert({service, key}, secret);
}

QCoro::Task<> FakeSecretStore::remove(QString service, QString key)
{
    auto passing = gate();
    co_await passing;
    m_secrets.remove({service, key});
}

std::optional<QString> FakeSecretStore::secret(const QString &service, const QString &key) const
{
    const auto found = m_secrets.constFind({service, key});
    return found == m_secrets.cend() ? std::nullopt : std::optional<QString>(*found);
}

void FakeSecretStore::setAnswers(Answers answers)
{
    m_answers = answers;
    if (answers != Answers::held)
        Q_EMIT released();
}

void FakeSecretStore::drain()
{
    setAnswers(Answers::atOnce);
    waitUntil([this] { return m_waiting == 0; });
}

} // namespace korvane::testing
