#pragma once

#include "Platform/IdentityClient.h"

#include <QSet>
#include <QStringList>
#include <QUrl>

namespace korvane::platform {
class UrlOpener;
}

namespace korvane::testing {

// An identity client that follows a script and records every call. Its calls complete at once,
// unless their kind is held: then they wait for release().
class FakeIdentityClient final : public platform::IdentityClient
{
    Q_OBJECT

public:
    enum class Call { organizationMemberships, setActiveOrganization, signIn, sessionToken, signOut };

    struct Record
    {
        Call call;
        QStringList arguments;
    };

    // What a successful hosted sign-in leaves behind.
    struct SignedIn
    {
        QString sessionId = QStringLiteral("sess_1");
        std::optional<Organization> active;
    };

    // The script. A session implies a user unless `user` is changed afterwards.
    std::optional<QString> session;
    bool user = false;
    std::optional<Organization> active;
    QList<Organization> memberships;
    bool membershipsFail = false;
    bool activationFails = false;
    // Whether a successful activation really makes the organization active.
    bool activationTakesEffect = true;
    std::optional<SignedIn> signInOutcome; // none: the sign-in fails
    // Where a sign-in opens its hosted page, as the real client does; none: it opens nothing.
    platform::UrlOpener *browser = nullptr;
    static inline const QUrl signInPage{QStringLiteral("https://accounts.example.com/sign-in")};
    std::optional<QString> token = QStringLiteral("token-1");
    bool tokenFails = false;
    bool signOutFails = false;
    QSet<Call> held;

    using IdentityClient::IdentityClient;

    // Scripts a signed-in user, optionally with an active organization.
    void signInAs(QString sessionId, std::optional<Organization> activeOrganization = std::nullopt);
    // Ends the session on the identity client's side, as an expired sign-in does.
    void dropSession();
    // Lets every held call go on.
    void release();

    std::optional<Setup> setup() const { return m_setup; }
    const QList<Record> &calls() const { return m_calls; }
    // Drops the record of every call so far, so a long run keeps no history.
    void forgetCalls();
    qsizetype count(Call call) const;
    // Calls that are held right now.
    qsizetype waiting() const { return m_waiting; }
    QList<TokenOptions> tokenOptions() const { return m_tokenOptions; }

    void configure(const Setup &setup) override;
    QCoro::Task<> whenRestored() override;
    std::optional<QString> sessionId() const override { return session; }
    bool hasUser() const override { return user; }
    std::optional<Organization> activeOrganization() const override { return active; }
    QCoro::Task<QList<Organization>> organizationMemberships(int page, int pageSize) override;
    QCoro::Task<> setActiveOrganization(QString sessionId, QString organizationId) override;
    QCoro::Task<> signInWithHostedPage() override;
    QCoro::Task<std::optional<QString>> sessionToken(TokenOptions options) override;
    QCoro::Task<> signOut() override;

Q_SIGNALS:
    void released();

private:
    QCoro::Task<> arrive(Call call, QStringList arguments = {});

    std::optional<Setup> m_setup;
    QList<Record> m_calls;
    QList<TokenOptions> m_tokenOptions;
    qsizetype m_waiting = 0;
};

} // namespace korvane::testing
