#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>
#include <stop_token>

namespace korvane::platform {

class Clock;
class SecretStore;
struct SecretRead;

// The client token that the identity service knows this installation by: in memory for requests, in
// the secret store across starts. The stored token is read once, at construction; whoever needs it
// first waits for that read, though not for ever. A store that fails, does not answer in time or
// holds a token that cannot be sent counts as holding nothing for this run, says why in a warning,
// and is not written to before a sign-in of this run takes it over: what it keeps is for a later
// start. Changes are kept in memory at once and written to the store behind, in order, so that no
// request waits for a slow or broken keyring.
class ClientTokenStore : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds readBound{30};

    // The pointers do not own; they outlive the store.
    ClientTokenStore(SecretStore *secrets, QString service, Clock *clock, QObject *parent = nullptr);
    ~ClientTokenStore() override;

    bool isLoaded() const { return m_loaded; }
    // Whether the first read told what the store holds: false while it runs, after it failed, after
    // it was given up and when the token it found cannot be sent.
    bool wasRead() const { return m_wasRead; }
    bool hasToken() const { return m_token.has_value(); }
    // Returns once the first read has ended or been given up.
    QCoro::Task<> whenLoaded();
    QCoro::Task<std::optional<QString>> current();

    // Counts clear()s: an answer to a request that was under way while the token was cleared must not
    // bring the old client back.
    quint64 generation() const { return m_generation; }
    // Takes the token that an answer handed over (none: the service dropped it) when no clear() came
    // between the request and its answer.
    void replace(std::optional<QString> token, quint64 generation);
    void clear();
    // The token in memory belongs to a sign-in of this run: it goes to the store from now on, even
    // when the first read could not tell what the store held.
    void takeOverStore();

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> read();
    static QCoro::Task<> giveUpReading(QPointer<ClientTokenStore> store, Clock *clock, std::stop_token stop);
    void finishLoading(const SecretRead &answer);
    void persist();
    QCoro::Task<> writeBehind();

    SecretStore *m_secrets;
    QString m_service;
    std::optional<QString> m_token;
    bool m_loaded = false;
    bool m_wasRead = false;
    bool m_mayWrite = false;
    std::stop_source m_reading;
    quint64 m_generation = 0;
    // A write is under way; another one follows when the token changed meanwhile.
    bool m_writing = false;
    bool m_unwritten = false;
};

} // namespace korvane::platform
