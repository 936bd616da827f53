#pragma once

#include "Support/FakeService.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <map>
#include <optional>

namespace korvane::testing {

// A "pk_test_" publishable key naming the host ("127.0.0.1:8080" and the like).
QString testPublishableKey(const QString &host);

// The identity service's API for clients, the part that the identity client uses, over FakeService:
// users with their organizations, clients whose token rotates on every sign-in, sessions, session
// tokens with an "exp" claim, and a minimal hosted sign-in page whose form picks one of the users.
// Scripted answers of http() take precedence over the service's own.
class FakeIdentityService : public QObject
{
    Q_OBJECT

public:
    struct Organization
    {
        QString id;
        QString name;
    };

    struct User
    {
        QString id;
        QString name;
        QList<Organization> organizations;
    };

    // The forms in which the service hands out a session token.
    enum class TokenAnswer {
        bare,                 // {"object":"token","jwt":…}
        wrapped,              // {"response":{"object":"token","jwt":…},"client":{…}}
        wrappedWithNullClient // the same with "client": null
    };

    explicit FakeIdentityService(QList<User> users, QObject *parent = nullptr);

    FakeService &http() { return m_http; }
    const FakeService &http() const { return m_http; }
    QString publishableKey() const;

    // Lifetime of the session tokens handed out from now on.
    void setTokenLifetime(std::chrono::seconds lifetime) { m_tokenLifetime = lifetime; }
    void setTokenAnswer(TokenAnswer form) { m_tokenAnswer = form; }
    // The path of the session's token requests.
    static QString tokensPath(const QString &sessionId);
    // An error answer as the service sends it, with one entry of that code.
    static FakeService::Answer error(int status, const QString &code);
    // Ends a session as the service does when it expires or is ended elsewhere.
    void endSession(const QString &sessionId);
    QStringList activeSessionIds() const;
    // The client token that the service knows the client by, for the client that has the session.
    std::optional<QString> clientTokenOf(const QString &sessionId) const;
    // Every client token, session token, nonce and code verifier the service handed out or was shown.
    const QStringList &secrets() const { return m_secrets; }

private:
    struct Session
    {
        QString id;
        QString userId;
        QString status;
        std::optional<QString> activeOrganizationId;
    };

    struct Client
    {
        QString id;
        QString token;
        QStringList sessionIds;
        std::optional<QString> lastActiveSessionId;
    };

    struct HostedAuth
    {
        QString clientId;
        QString state;
        QString challenge;
        QString redirectUrl;
    };

    struct PendingSession
    {
        QString clientId;
        QString challenge;
        QString sessionId;
        QString userId;
    };

    using Request = FakeService::Request;
    using Answer = FakeService::Answer;

    Answer handle(const Request &request);
    Answer handleClientApi(const Request &request, Client *client);
    Answer hostedPage(const Request &request);
    Answer pickUser(const Request &request);
    Answer hostedAuth(const Request &request, Client *client);
    Answer redeem(const Request &request, Client &client);
    Answer sessionToken(const Request &request, Client &client, const QString &sessionId);
    Answer touch(const Request &request, Client &client, const QString &sessionId);
    Answer memberships(const Request &request, Client &client);
    Answer signOut(Client &client);

    Client *clientWithToken(const QByteArray &token);
    Client &newClient();
    const User *user(const QString &id) const;
    bool isMember(const QString &userId, const QString &organizationId) const;
    // The session, when it is the client's and active.
    Session *activeSessionOf(const Client &client, const QString &sessionId);
    QString nextId(const QString &prefix);
    QString secret(const QString &prefix);
    QString jwt(const Session &session, const QString &organizationId);

    QJsonObject clientJson(const Client &client) const;
    QJsonObject sessionJson(const Session &session) const;
    QJsonObject membershipJson(const User &user, const Organization &organization) const;
    Answer json(const QJsonObject &body, const Client *client) const;

    FakeService m_http;
    QList<User> m_users;
    // Node-based, so that pointers stay valid while others are added.
    std::map<QString, Client> m_clients;
    std::map<QString, Session> m_sessions;
    QHash<QString, HostedAuth> m_hostedAuths;
    QHash<QString, PendingSession> m_pending; // by rotating token nonce
    QStringList m_secrets;
    std::chrono::seconds m_tokenLifetime{60};
    TokenAnswer m_tokenAnswer = TokenAnswer::bare;
    int m_lastId = 0;
};

} // namespace korvane::testing
