#include "FakeSecretStore.h"

#include <QCoroSignal>
#include <QTimer>

#include <stdexcept>

namespace korvane::testing {

FakeSecretStore::~FakeSecretStore()
{
    Q_EMIT released();
}

QCoro::Task<> FakeSecretStore::gate()
{
    switch (m_answers) {
    case Answers::atOnce:
        co_return;
    case Answers::later: {
        QTimer turn;
        turn.setSingleShot(true);
        auto turning = qCoro(&turn, &QTimer::timeout);
        turn.start(0);
        co_await turning;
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

} // namespace korvane::testing
