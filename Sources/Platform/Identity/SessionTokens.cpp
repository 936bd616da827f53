#include "Platform/Identity/SessionTokens.h"

#include "Platform/Identity/IdentityServiceRecords.h"

#include <QCoroSignal>
#include <QDateTime>

#include <exception>

namespace korvane::platform {

// One request under way and, once it has ended, its answer.
class SessionTokens::Pending : public QObject
{
    Q_OBJECT

public:
    bool done = false;
    std::optional<QString> token;
    std::exception_ptr failure;

Q_SIGNALS:
    void ended();
};

SessionTokens::~SessionTokens()
{
    // Whoever still waits learns that nobody will answer.
    for (const auto &[key, pending] : std::exchange(m_pending, {})) {
        pending->failure = std::make_exception_ptr(IdentityError("The identity client has closed"));
        pending->done = true;
        Q_EMIT pending->ended();
    }
}

std::optional<QString> SessionTokens::cached(const Key &key, int bufferSeconds) const
{
    if (!m_kept || m_kept->key != key)
        return std::nullopt;
    // Both sides are bounded, so the difference cannot overflow.
    if (m_kept->expiry - QDateTime::currentSecsSinceEpoch() <= qint64(bufferSeconds))
        return std::nullopt;
    return m_kept->jwt;
}

QCoro::Task<std::optional<QString>> SessionTokens::shared(Key key, Request request)
{
    std::shared_ptr<Pending> pending;
    for (const auto &[waitingFor, candidate] : m_pending) {
        if (waitingFor == key)
            pending = candidate;
    }
    if (!pending) {
        pending = std::make_shared<Pending>();
        m_pending.emplace_back(key, pending);
        run(this, pending, std::move(request));
    }
    if (!pending->done) {
        auto ending = qCoro(pending.get(), &Pending::ended);
        co_await ending;
    }
    if (pending->failure)
        std::rethrow_exception(pending->failure);
    co_return std::optional<QString>(pending->token);
}

QCoro::Task<> SessionTokens::run(QPointer<SessionTokens> tokens, std::shared_ptr<Pending> pending,
                                 Request request)
{
    try {
        auto requesting = request();
        pending->token = co_await requesting;
    } catch (...) {
        pending->failure = std::current_exception();
    }
    if (pending->done)
        co_return; // answered already, when the tokens closed
    if (tokens) {
        std::erase_if(tokens->m_pending, [&](const auto &entry) { return entry.second == pending; });
    }
    pending->done = true;
    Q_EMIT pending->ended();
}

void SessionTokens::keep(Key key, const QString &jwt)
{
    const std::optional<qint64> expiry = tokenExpiry(jwt);
    if (!expiry) {
        m_kept.reset();
        return;
    }
    m_kept = Kept{std::move(key), jwt, *expiry};
}

} // namespace korvane::platform

#include "SessionTokens.moc"
