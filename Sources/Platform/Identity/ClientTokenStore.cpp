#include "Platform/Identity/ClientTokenStore.h"

#include "Platform/Clock.h"
#include "Platform/SecretStore.h"

#include <QCoroSignal>

namespace korvane::platform {
namespace {

const QString secretKey = QStringLiteral("client");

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
    std::optional<QString> token;
    bool answered = false;
    try {
        auto reading = m_secrets->read(m_service, secretKey);
        token = co_await reading;
        answered = true;
    } catch (...) {
        // A store that breaks its word tells nothing about a stored token.
    }
    if (!self)
        co_return;
    m_reading.request_stop();
    // An answer after the wait was given up comes too late for this run.
    if (!m_loaded)
        finishLoading(std::move(token), answered);
}

QCoro::Task<> ClientTokenStore::giveUpReading(QPointer<ClientTokenStore> store, Clock *clock,
                                              std::stop_token stop)
{
    auto sleeping = clock->sleep(readBound, stop);
    const bool elapsed = co_await sleeping;
    if (elapsed && store && !store->m_loaded)
        store->finishLoading(std::nullopt, false);
}

void ClientTokenStore::finishLoading(std::optional<QString> token, bool wasRead)
{
    m_token = std::move(token);
    m_wasRead = wasRead;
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

void ClientTokenStore::persist()
{
    m_unwritten = true;
    if (!m_writing)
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
