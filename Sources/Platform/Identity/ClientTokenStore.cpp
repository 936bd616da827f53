#include "Platform/Identity/ClientTokenStore.h"

#include "Platform/Clock.h"
#include "Platform/Identity/SendableToken.h"
#include "Platform/SecretStore.h"

#include <QCoroSignal>
#include <QLoggingCategory>

namespace korvane::platform {
namespace {

Q_LOGGING_CATEGORY(tokenLog, "korvane.identity")

const QString secretKey = QStringLiteral("client");

void warnSignedOutForThisRun(const QString &why)
{
    qCWarning(tokenLog).noquote() << QStringLiteral("The keyring could not be read (%1): signed out "
                                                    "for this run; the sign-in it keeps stays for the "
                                                    "next start")
                                         .arg(why);
}

} // namespace

ClientTokenStore::ClientTokenStore(SecretStore *secrets, QString service, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_secrets(secrets)
    , m_service(std::move(service))
{
    read();
    if (!m_loaded)
        giveUpReading(this, clock, m_reading.get_token());
}

ClientTokenStore::~ClientTokenStore()
{
    m_reading.request_stop();
}

QCoro::Task<> ClientTokenStore::read()
{
    const QPointer<ClientTokenStore> self(this);
    SecretRead answer = SecretRead::failed(QStringLiteral("the keyring broke off the read"));
    try {
        auto reading = m_secrets->read(m_service, secretKey);
        answer = co_await reading;
    } catch (...) {
        // A store that breaks its word tells nothing about a stored token.
    }
    if (!self)
        co_return;
    m_reading.request_stop();
    // An answer after the wait was given up comes too late for this run.
    if (m_loaded)
        co_return;
    if (answer.outcome == SecretRead::Outcome::found && !isSendableToken(answer.secret))
        answer = SecretRead::failed(QStringLiteral("it holds a client token that cannot be sent"));
    if (answer.outcome == SecretRead::Outcome::failed)
        warnSignedOutForThisRun(answer.reason);
    finishLoading(answer);
}

QCoro::Task<> ClientTokenStore::giveUpReading(QPointer<ClientTokenStore> store, Clock *clock,
                                              std::stop_token stop)
{
    auto sleeping = clock->sleep(readBound, stop);
    const bool elapsed = co_await sleeping;
    if (!elapsed || !store || store->m_loaded)
        co_return;
    const QString why = QStringLiteral("no answer within %1 seconds").arg(readBound.count());
    warnSignedOutForThisRun(why);
    store->finishLoading(SecretRead::failed(why));
}

void ClientTokenStore::finishLoading(const SecretRead &answer)
{
    if (answer.outcome == SecretRead::Outcome::found)
        m_token = answer.secret;
    m_wasRead = answer.outcome != SecretRead::Outcome::failed;
    // What an unread store holds is left alone until a sign-in of this run has a token of its own.
    m_mayWrite = m_wasRead;
    m_loaded = true;
    Q_EMIT loaded();
}

QCoro::Task<> ClientTokenStore::whenLoaded()
{
    if (m_loaded)
        co_return;
    auto loading = qCoro(this, &ClientTokenStore::loaded);
    co_await loading;
}

QCoro::Task<std::optional<QString>> ClientTokenStore::current()
{
    auto loading = whenLoaded();
    co_await loading;
    // A copy: QCoro 0.8 would move from the member.
    co_return std::optional<QString>(m_token);
}

void ClientTokenStore::replace(std::optional<QString> token, quint64 generation)
{
    if (generation != m_generation || token == m_token)
        return;
    m_token = std::move(token);
    persist();
}

void ClientTokenStore::clear()
{
    ++m_generation;
    m_token.reset();
    persist();
}

void ClientTokenStore::takeOverStore()
{
    if (m_mayWrite)
        return;
    m_mayWrite = true;
    if (m_unwritten && !m_writing)
        writeBehind();
}

void ClientTokenStore::persist()
{
    m_unwritten = true;
    if (m_mayWrite && !m_writing)
        writeBehind();
}

QCoro::Task<> ClientTokenStore::writeBehind()
{
    const QPointer<ClientTokenStore> self(this);
    m_writing = true;
    while (m_unwritten) {
        m_unwritten = false;
        try {
            if (const std::optional<QString> token = m_token) {
                auto writing = m_secrets->write(m_service, secretKey, *token);
                co_await writing;
            } else {
                auto removing = m_secrets->remove(m_service, secretKey);
                co_await removing;
            }
        } catch (...) {
            // The token lives on in memory; the next start finds the store as it is.
        }
        if (!self)
            co_return;
    }
    m_writing = false;
}

} // namespace korvane::platform
