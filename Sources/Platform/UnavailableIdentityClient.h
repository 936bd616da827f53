#pragma once

#include "Platform/IdentityClient.h"

namespace korvane::platform {

// The identity client while Linux has no adapter of the identity service yet: nobody is signed in,
// and signing in fails, so the application starts and shows its signed-out panel.
class UnavailableIdentityClient final : public IdentityClient
{
    Q_OBJECT

public:
    using IdentityClient::IdentityClient;

    void configure(const Configuration &) override {}
    std::optional<QString> sessionId() const override { return std::nullopt; }
    bool hasUser() const override { return false; }
    std::optional<Organization> activeOrganization() const override { return std::nullopt; }
    QCoro::Task<QList<Organization>> organizationMemberships(int page, int pageSize) override;
    QCoro::Task<> setActiveOrganization(QString sessionId, QString organizationId) override;
    QCoro::Task<> signInWithHostedPage() override;
    QCoro::Task<std::optional<QString>> sessionToken(TokenOptions options) override;
    QCoro::Task<> signOut() override;
};

} // namespace korvane::platform
