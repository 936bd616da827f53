#pragma once

#include "Platform/Identity/IdentityServiceRecords.h"
#include "Platform/Identity/SessionTokens.h"
#include "Platform/Identity/SignInCallback.h"
#include "Platform/IdentityClient.h"

#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <memory>
#include <vector>

class QNetworkAccessManager;

namespace korvane::platform {

class ClientTokenStore;
class Clock;
class SecretStore;
class SettingsStore;
class SignInAttempt;
class UrlOpener;

// The identity client over the identity service's API for clients, as a native application uses
// it: the client token in the secret store, who is signed in remembered in the settings and taken
// back once the secret store has answered with the token, the hosted sign-in in the default
// browser. Its callback URLs come in through handleCallback(). Sends no telemetry.
class IdentityServiceClient : public IdentityClient
{
    Q_OBJECT

public:
    static constexpr std::chrono::minutes signInTimeout{10};
    // Hosted sign-ins whose page may still come back; a newer one ends the oldest one quietly.
    static constexpr std::size_t signInsKept = 8;

    // The pointers do not own; they outlive the client.
    IdentityServiceClient(QNetworkAccessManager *network, SecretStore *secrets, SettingsStore *settings,
                          UrlOpener *urls, Clock *clock, QObject *parent = nullptr);
    ~IdentityServiceClient() override;

    void configure(const Setup &setup) override;
    QCoro::Task<> whenRestored() override;

    std::optional<QString> sessionId() const override { return m_session.sessionId; }
    bool hasUser() const override { return m_session.sessionId.has_value(); }
    std::optional<Organization> activeOrganization() const override { return m_session.activeOrganization; }

    QCoro::Task<QList<Organization>> organizationMemberships(int page, int pageSize) override;
    QCoro::Task<> setActiveOrganization(QString sessionId, QString organizationId) override;
    QCoro::Task<> signInWithHostedPage() override;
    QCoro::Task<std::optional<QString>> sessionToken(TokenOptions options) override;
    QCoro::Task<> signOut() override;

public Q_SLOTS:
    // Takes the browser's return from a hosted sign-in; ignores a URL that is no callback of a
    // sign-in under way.
    void handleCallback(const QUrl &url);

private:
    struct Call
    {
        QByteArray method;
        QString path; // below the identity service's base, such as "/client"
        QUrlQuery query = {};
        QList<std::pair<QString, QString>> form = {};
        // The member of the answer that holds the client record, when it has one.
        QLatin1StringView clientMember = QLatin1StringView("client");
    };

    QCoro::Task<QJsonObject> send(Call call);
    // For a call about a session: none when the session turned out to have ended.
    QCoro::Task<std::optional<QJsonObject>> sendForSession(Call call, QString sessionId);
    QCoro::Task<> refreshClient();
    QCoro::Task<std::optional<QString>> requestToken(SessionTokens::Key key);
    QCoro::Task<> openHostedPage(std::shared_ptr<SignInAttempt> attempt);
    // Returns once the attempt has ended; throws what the caller of a sign-in sees.
    QCoro::Task<> finishSignIn(std::shared_ptr<SignInAttempt> attempt);
    void dropOldestSignInWaiting();
    void supersedeSignInsWaiting();
    QCoro::Task<> redeem(SignInCallback callback, QByteArray verifier);

    bool isConfigured() const { return m_serviceUrl.isValid(); }
    QUrl url(const Call &call) const;
    void adopt(const ClientSession &session);
    // Nobody is signed in, here and in the settings.
    void forget();
    void restoreSession();
    QString activeOrganizationIdOrEmpty() const;

    QPointer<QNetworkAccessManager> m_network;
    SecretStore *m_secrets;
    SettingsStore *m_settings;
    UrlOpener *m_urls;
    Clock *m_clock;

    Setup m_setup;
    QUrl m_serviceUrl;
    std::unique_ptr<ClientTokenStore> m_tokens;
    ClientSession m_session;
    SessionTokens m_sessionTokens;
    // Every sign-in under way, oldest first, from its start until its task ends.
    std::vector<std::shared_ptr<SignInAttempt>> m_signIns;
    // Successful sign-ins so far: one that fails after another one succeeded is no failure.
    quint64 m_signInsSucceeded = 0;
};

} // namespace korvane::platform
