#include "Platform/UnavailableIdentityClient.h"

namespace korvane::platform {
namespace {

IdentityError unavailable()
{
    return IdentityError("the identity service is not available on this system yet");
}

} // namespace

QCoro::Task<QList<IdentityClient::Organization>> UnavailableIdentityClient::organizationMemberships(int, int)
{
    co_return QList<Organization>();
}

QCoro::Task<> UnavailableIdentityClient::setActiveOrganization(QString, QString)
{
    throw unavailable();
    co_return;
}

QCoro::Task<> UnavailableIdentityClient::signInWithHostedPage()
{
    throw unavailable();
    co_return;
}

QCoro::Task<std::optional<QString>> UnavailableIdentityClient::sessionToken(TokenOptions)
{
    co_return std::nullopt;
}

QCoro::Task<> UnavailableIdentityClient::signOut()
{
    co_return;
}

} // namespace korvane::platform
