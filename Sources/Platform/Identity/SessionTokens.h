#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvane::platform {

// The session tokens an identity client hands out, per session, organization and template: a token
// is reused until the caller's buffer before it expires, and callers that ask while a request for
// the same token is under way share its answer instead of sending their own.
class SessionTokens : public QObject
{
    Q_OBJECT

public:
    struct Key
    {
        QString sessionId;
        QString organizationId;
        std::optional<QString> templateName;

        friend bool operator==(const Key &, const Key &) = default;
    };

    using Request = std::function<QCoro::Task<std::optional<QString>>()>;

    using QObject::QObject;
    ~SessionTokens() override;

    // The kept token for the key while it stays valid for more than the buffer.
    std::optional<QString> cached(const Key &key, int bufferSeconds) const;
    // The answer of the request under way for the key, or else of the one that `request` starts.
    QCoro::Task<std::optional<QString>> shared(Key key, Request request);
    // Keeps the token while its expiry is known; one without a usable expiry is not kept.
    void keep(Key key, const QString &jwt);
    // Drops the kept token; requests under way still answer those that wait for them.
    void forget() { m_kept.reset(); }

private:
    class Pending;

    static QCoro::Task<> run(QPointer<SessionTokens> tokens, std::shared_ptr<Pending> pending,
                             Request request);

    struct Kept
    {
        Key key;
        QString jwt;
        qint64 expiry = 0;
    };

    std::optional<Kept> m_kept;
    std::vector<std::pair<Key, std::shared_ptr<Pending>>> m_pending;
};

} // namespace korvane::platform
