#include "Platform/Identity/ClientTokenStore.h"

#include "Platform/SecretStore.h"

#include <QCoroSignal>
#include <QPointer>

namespace korvane::platform {
namespace {

const QString secretKey = QStringLiteral("client");

} // namespace

ClientTokenStore::ClientTokenStore(SecretStore *secrets, QString service, QObject *parent)
    : QObject(parent)
    , m_secrets(secrets)
    , m_service(std::move(service))
{
    load();
}

QCoro::Task<> ClientTokenStore::load()
{
    const QPointer<ClientTokenStore> self(this);
    std::optional<QString> token;
    try {
        auto reading = m_secrets->read(m_service, secretKey);
        token = co_await reading;
    } catch (...) {
        // A store that breaks its word leaves this installation signed out.
    }
    if (!self)
        co_return;
    m_token = std::move(token);
    m_loaded = true;
    Q_EMIT loaded();
}

QCoro::Task<std::optional<QString>> ClientTokenStore::current()
{
    if (!m_loaded) {
        auto loading = qCoro(this, &ClientTokenStore::loaded);
        co_await loading;
    }
    // A copy: QCoro 0.8 would move from the member.
    co_return std::optional<QString>(m_token);
}

QCoro::Task<> ClientTokenStore::replace(std::optional<QString> token, quint64 generation)
{
    if (generation != m_generation || token == m_token)
        co_return;
    m_token = token;
    auto storing = store(std::move(token));
    co_await storing;
}

QCoro::Task<> ClientTokenStore::clear()
{
    ++m_generation;
    m_token.reset();
    auto storing = store(std::nullopt);
    co_await storing;
}

QCoro::Task<> ClientTokenStore::store(std::optional<QString> token)
{
    if (token) {
        auto writing = m_secrets->write(m_service, secretKey, *token);
        co_await writing;
    } else {
        auto removing = m_secrets->remove(m_service, secretKey);
        co_await removing;
    }
}

} // namespace korvane::platform
