#include "Support/FakeIdentityClient.h"

#include "Platform/UrlOpener.h"

#include <QCoroSignal>

namespace korvane::testing {

void FakeIdentityClient::signInAs(QString sessionId, std::optional<Organization> activeOrganization)
{
    session = std::move(sessionId);
    user = true;
    active = std::move(activeOrganization);
}

void FakeIdentityClient::dropSession()
{
    session.reset();
    user = false;
    active.reset();
}

void FakeIdentityClient::release()
{
    Q_EMIT released();
}

void FakeIdentityClient::forgetCalls()
{
    m_calls.clear();
    m_tokenOptions.clear();
}

qsizetype FakeIdentityClient::count(Call call) const
{
    return std::count_if(m_calls.cbegin(), m_calls.cend(),
                         [call](const Record &record) { return record.call == call; });
}

void FakeIdentityClient::configure(const Setup &setup)
{
    m_setup = setup;
}

QCoro::Task<> FakeIdentityClient::whenRestored()
{
    co_return;
}

QCoro::Task<> FakeIdentityClient::arrive(Call call, QStringList arguments)
{
    m_calls.append(Record{call, std::move(arguments)});
    if (!held.contains(call))
        co_return;
    ++m_waiting;
    auto releasing = qCoro(this, &FakeIdentityClient::released);
    co_await releasing;
    --m_waiting;
}

QCoro::Task<QList<platform::IdentityClient::Organization>>
FakeIdentityClient::organizationMemberships(int page, int pageSize)
{
    auto arriving = arrive(Call::organizationMemberships, {QString::number(page), QString::number(pageSize)});
    co_await arriving;
    if (membershipsFail)
        throw platform::IdentityError("memberships failed");
    QList<Organization> result = memberships.mid(qsizetype(page - 1) * pageSize, pageSize);
    co_return result;
}

QCoro::Task<> FakeIdentityClient::setActiveOrganization(QString sessionId, QString organizationId)
{
    auto arriving = arrive(Call::setActiveOrganization, {sessionId, organizationId});
    co_await arriving;
    if (activationFails)
        throw platform::IdentityError("activation failed");
    if (!activationTakesEffect)
        co_return;
    const auto member =
        std::find_if(memberships.cbegin(), memberships.cend(),
                     [&](const Organization &organization) { return organization.id == organizationId; });
    active = Organization{organizationId, member == memberships.cend() ? QString() : member->name};
}

QCoro::Task<> FakeIdentityClient::signInWithHostedPage()
{
    auto arriving = arrive(Call::signIn);
    co_await arriving;
    if (browser)
        browser->open(signInPage);
    if (!signInOutcome)
        throw platform::IdentityError("sign-in cancelled");
    signInAs(signInOutcome->sessionId, signInOutcome->active);
}

QCoro::Task<std::optional<QString>> FakeIdentityClient::sessionToken(TokenOptions options)
{
    m_tokenOptions.append(options);
    auto arriving = arrive(Call::sessionToken);
    co_await arriving;
    if (tokenFails)
        throw platform::IdentityError("token failed");
    co_return session ? token : std::nullopt;
}

QCoro::Task<> FakeIdentityClient::signOut()
{
    auto arriving = arrive(Call::signOut);
    co_await arriving;
    dropSession();
    if (signOutFails)
        throw platform::IdentityError("sign-out failed");
}

} // namespace korvane::testing
