#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace korvane::platform {

class SecretStore;

// The client token that the identity service knows this installation by: in memory for requests, in
// the secret store across starts. The stored token is read once, at construction; whoever needs it
// first waits for that read.
class ClientTokenStore : public QObject
{
    Q_OBJECT

public:
    ClientTokenStore(SecretStore *secrets, QString service, QObject *parent = nullptr);

    bool isLoaded() const { return m_loaded; }
    bool hasToken() const { return m_token.has_value(); }
    QCoro::Task<std::optional<QString>> current();

    // Counts clear()s: an answer to a request that was under way while the token was cleared must not
    // bring the old client back.
    quint64 generation() const { return m_generation; }
    // Takes the token that an answer handed over (none: the service dropped it) when no clear() came
    // between the request and its answer.
    QCoro::Task<> replace(std::optional<QString> token, quint64 generation);
    QCoro::Task<> clear();

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load();
    QCoro::Task<> store(std::optional<QString> token);

    SecretStore *m_secrets;
    QString m_service;
    std::optional<QString> m_token;
    bool m_loaded = false;
    quint64 m_generation = 0;
};

} // namespace korvane::platform
