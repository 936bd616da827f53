#include "Platform/Identity/SignInAttempt.h"

namespace korvane::platform {

SignInAttempt::SignInAttempt()
    : m_pkce(makePkcePair())
    , m_state(makeSignInState())
{}

void SignInAttempt::complete(SignInCallback callback)
{
    if (hasEnded())
        return;
    m_callback = std::move(callback);
    end();
}

void SignInAttempt::fail(QString reason)
{
    if (hasEnded())
        return;
    m_failure = std::move(reason);
    end();
}

void SignInAttempt::supersede()
{
    if (hasEnded())
        return;
    m_superseded = true;
    fail(QStringLiteral("Another sign-in made this one unneeded"));
}

void SignInAttempt::end()
{
    m_ended.request_stop();
    Q_EMIT ended();
}

} // namespace korvane::platform
