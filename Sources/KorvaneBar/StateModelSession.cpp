// StateModel's session flow: resolving the identity session into a phase, polling, and the panel's
// session actions.

#include "KorvaneBar/SettingsKeys.h"
#include "KorvaneBar/StateModel.h"
#include "Platform/ApplicationInfo.h"
#include "Platform/Clock.h"
#include "Platform/IdentityClient.h"
#include "Platform/SettingsStore.h"

namespace korvane::bar {

void StateModel::signIn()
{
    detached(signingIn());
}

void StateModel::signOut()
{
    detached(signingOut());
}

void StateModel::choose(OrganizationChoice choice)
{
    detached(choosing(std::move(choice)));
}

// Tasks that wait hold the model through `self` and touch it only while it still exists.
QCoro::Task<> StateModel::settle(SignedOutReason reason, PollStart start)
{
    const QPointer<StateModel> self(this);
    cancelPolling();
    // A remembered sign-in counts only once the identity client has read back what belongs to it.
    auto restoring = m_ports.identity->whenRestored();
    co_await restoring;
    if (!self)
        co_return;
    if (!m_ports.identity->sessionId()) {
        resetSignedOut(reason);
        co_return;
    }
    // Asking the identity service may show that it has ended the session meanwhile.
    const auto endedMeanwhile = [this] {
        if (m_ports.identity->sessionId())
            return false;
        resetSignedOut(SignedOutReason::sessionEnded);
        return true;
    };

    std::optional<QList<OrganizationChoice>> fetched;
    try {
        auto fetching = m_session.organizations();
        fetched = co_await fetching;
    } catch (...) {
        // The previous list stays.
    }
    if (!self || endedMeanwhile())
        co_return;
    if (fetched)
        setOrganizations(std::move(*fetched));

    if (!m_session.organizationId()) {
        if (m_organizations.size() != 1) {
            setPhase(m_organizations.isEmpty() ? Phase::noOrganization() : Phase::chooseOrganization());
            co_return;
        }
        try {
            auto activating = m_session.activate(m_organizations.constFirst().id);
            co_await activating;
        } catch (...) {
            // Without an active organization there is simply nothing to poll below.
        }
        if (!self || endedMeanwhile())
            co_return;
    }

    setOrganizationName(m_session.organizationName());
    auto asking = renewPushPermission();
    co_await asking;
    if (!self)
        co_return;
    startPolling(start);
}

void StateModel::resetSignedOut(SignedOutReason reason)
{
    cancelPolling();
    m_unauthorizedInARow = 0;
    // The phase goes first, so the icon turns offline in one step instead of passing through idle.
    setPhase(Phase::signedOut(reason));
    setState(std::nullopt);
    setOrganizations({});
    setOrganizationName(std::nullopt);
}

void StateModel::startPolling(PollStart start)
{
    cancelPolling();
    if (!m_session.organizationId())
        return;
    m_polling.emplace();
    detached(poll(this, m_polling->get_token(), start));
}

void StateModel::cancelPolling()
{
    if (m_polling)
        m_polling->request_stop();
}

QCoro::Task<> StateModel::poll(QPointer<StateModel> model, std::stop_token stop, PollStart start)
{
    // The ports outlive the model, so the clock may be used after the model has gone.
    platform::Clock *const clock = model->m_ports.clock;
    if (start == PollStart::afterPause) {
        auto pausing = clock->sleep(pollInterval, stop);
        co_await pausing;
    }
    while (!stop.stop_requested() && model) {
        auto refreshing = model->refresh(stop);
        co_await refreshing;
        auto sleeping = clock->sleep(pollInterval, stop);
        co_await sleeping;
    }
}

QCoro::Task<> StateModel::refresh(std::stop_token stop)
{
    const QPointer<StateModel> self(this);
    // A copy, so the requests in flight never depend on the model still existing.
    const API api = m_api;
    std::optional<OrganizationState> fetched;
    APIError failure = APIError::unavailable;
    try {
        auto reading = api.organizationState(stop);
        fetched = co_await reading;
    } catch (APIError error) {
        failure = error;
    } catch (...) {
        failure = APIError::unavailable;
    }
    // A result that comes back after this poll was cancelled belongs to nobody.
    if (!self || stop.stop_requested())
        co_return;

    m_unauthorizedInARow = (!fetched && failure == APIError::unauthorized) ? m_unauthorizedInARow + 1 : 0;
    if (fetched) {
        setState(std::move(fetched));
        setPhase(Phase::live());
    } else if (failure == APIError::unauthorized) {
        // The first refusal is tried again at once, after a fresh look at the session; a service
        // that keeps refusing a session the identity client still holds is asked again only after
        // the usual pause, not in a busy loop.
        auto settling = settle(SignedOutReason::sessionEnded,
                               m_unauthorizedInARow > 1 ? PollStart::afterPause : PollStart::atOnce);
        co_await settling;
        if (!self)
            co_return;
    } else if (failure == APIError::seatLocked) {
        setPhase(Phase::seatLocked());
        setState(std::nullopt);
    } else {
        setPhase(Phase::unreachable());
    }
    blinkIfChanged();
}

QCoro::Task<> StateModel::signingIn()
{
    const QPointer<StateModel> self(this);
    m_ports.application->bringToFront();
    bool signedIn = false;
    bool superseded = false;
    try {
        auto signing = m_session.signIn();
        co_await signing;
        signedIn = true;
    } catch (const platform::SignInSuperseded &) {
        // Another sign-in tells how signing in went.
        superseded = true;
    } catch (...) {
        // Cancelled or failed: told through the phase below.
    }
    if (!self || superseded)
        co_return;
    if (!signedIn) {
        setPhase(Phase::signedOut(SignedOutReason::failed));
        co_return;
    }
    auto settling = settle(SignedOutReason::none);
    co_await settling;
}

QCoro::Task<> StateModel::signingOut()
{
    const QPointer<StateModel> self(this);
    // Before the identity sign-out, while the API can still get a token.
    auto removing = removeDevice();
    co_await removing;
    if (!self)
        co_return;
    try {
        auto ending = m_ports.identity->signOut();
        co_await ending;
    } catch (...) {
        // Signed out here all the same.
    }
    if (!self)
        co_return;
    resetSignedOut(SignedOutReason::none);
}

QCoro::Task<> StateModel::choosing(OrganizationChoice choice)
{
    const QPointer<StateModel> self(this);
    bool activated = false;
    try {
        auto activating = m_session.activate(choice.id);
        co_await activating;
        activated = true;
    } catch (...) {
        // Told through the phase below; the running poll goes on.
    }
    if (!self)
        co_return;
    if (!activated) {
        setPhase(Phase::unreachable());
        co_return;
    }
    m_unauthorizedInARow = 0;
    setState(std::nullopt);
    setPhase(Phase::starting());
    auto settling = settle(SignedOutReason::none);
    co_await settling;
}

QCoro::Task<> StateModel::removeDevice()
{
    if (!m_deviceId)
        co_return;
    const QPointer<StateModel> self(this);
    const API api = m_api;
    try {
        auto removing = api.deleteDevice(*m_deviceId);
        co_await removing;
    } catch (...) {
        // Forgotten here all the same.
    }
    if (!self)
        co_return;
    m_deviceId.reset();
    m_ports.settings->remove(settingsKeys::deviceId);
}

} // namespace korvane::bar
