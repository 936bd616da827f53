#include "Support/FakeSecretStore.h"

#include "Support/Await.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QTimer>

#include <stdexcept>

namespace korvane::testing {

QCoro::Task<> FakeSecretStore::gate()
{
    switch (m_answers) {
    case Answers::atOnce:
        co_return;
    case Answers::later: {
        ++m_waiting;
        // A timer of its own: QCoro 0.8 resumes a signal's awaiter through a queued call, so a signal
        // that several calls wait on, sent again before that call has run, resumes a freed awaiter.
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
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

QCoro::Task<platform::SecretRead> FakeSecretStore::read(QString service, QString key)
{
    auto passing = gate();
    co_await passing;
    if (readFailure)
        co_return platform::SecretRead::failed(*readFailure);
    const std::optional<QString> stored = secret(service, key);
    co_return stored ? platform::SecretRead::found(*stored) : platform::SecretRead::nothingStored();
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
    const bool leavesHeld = m_answers == Answers::held && answers != Answers::held;
    m_answers = answers;
    // Once only: a second release before the held calls have resumed would resume freed awaiters.
    if (leavesHeld)
        Q_EMIT released();
}

void FakeSecretStore::drain()
{
    setAnswers(Answers::atOnce);
    waitUntil([this] { return m_waiting == 0; });
}

} // namespace korvane::testing
