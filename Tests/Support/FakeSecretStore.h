#pragma once

#include "Platform/SecretStore.h"

#include <QHash>
#include <QObject>

namespace korvane::testing {

// Keeps secrets in a map. How its calls end is the test's choice: at once, on a later turn of the
// event loop (as a keyring over D-Bus does), only once released, or with an exception; and reads may
// answer that the store failed, as a locked, refusing or broken keyring does. Calls that have not
// answered when the store goes never answer: a test lets them end first (drain()).
class FakeSecretStore : public QObject, public platform::SecretStore
{
    Q_OBJECT

public:
    enum class Answers { atOnce, later, held, failing };

    using QObject::QObject;

    QCoro::Task<platform::SecretRead> read(QString service, QString key) override;
    QCoro::Task<> write(QString service, QString key, QString secret) override;
    QCoro::Task<> remove(QString service, QString key) override;

    std::optional<QString> secret(const QString &service, const QString &key) const;
    // Reads that pass the gate answer that the store failed, for this reason; none: they answer what
    // the map holds.
    std::optional<QString> readFailure;
    // Applies to the calls that follow; leaving `held` ends the calls held so far.
    void setAnswers(Answers answers);
    // Calls that have not answered yet.
    qsizetype waiting() const { return m_waiting; }
    // Answers at once from now on and lets every call still waiting end.
    void drain();

Q_SIGNALS:
    void released();

private:
    QCoro::Task<> gate();

    QHash<std::pair<QString, QString>, QString> m_secrets;
    Answers m_answers = Answers::atOnce;
    qsizetype m_waiting = 0;
};

} // namespace korvane::testing
