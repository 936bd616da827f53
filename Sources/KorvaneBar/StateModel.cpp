#include "KorvaneBar/StateModel.h"

#include "KorvaneBar/SettingsKeys.h"
#include "Platform/ApplicationInfo.h"
#include "Platform/Clock.h"
#include "Platform/IdentityClient.h"
#include "Platform/MotionPreference.h"
#include "Platform/SettingsStore.h"
#include "Platform/WakeMonitor.h"

#include <QPointer>
#include <QProcessEnvironment>

#include <array>

namespace korvane::bar {
namespace {

using namespace std::chrono_literals;

constexpr std::array blinkLids{0.5, 0.06, 0.5, 1.0};
constexpr auto blinkStep = 45ms;

// Asked on the main thread, where the API sends its requests; the two requests of one refresh ask
// at the same time. After a refusal the cached token is what was refused, so a fresh one is asked for.
QCoro::Task<std::optional<QString>> sessionToken(platform::IdentityClient *identity, bool afterRefusal)
{
    platform::IdentityClient::TokenOptions options;
    options.templateName = std::nullopt;
    options.expiryBufferSeconds = 10;
    options.skipCache = afterRefusal;
    auto asking = identity->sessionToken(options);
    std::optional<QString> token = co_await asking;
    co_return token;
}

// Stores the value; true when it differs from the one it replaces. An equal value is stored as well,
// since equality may be looser than identity (texts compare canonically).
template <typename T>
bool replace(T &field, T value)
{
    const bool changed = !(field == value);
    field = std::move(value);
    return changed;
}

} // namespace

OrbelState orbelFor(const StateModel::Phase &phase, const std::optional<OrganizationState> &state)
{
    switch (phase.kind()) {
    case StateModel::Phase::Kind::starting:
    case StateModel::Phase::Kind::chooseOrganization:
        return OrbelState::idle;
    case StateModel::Phase::Kind::live:
        return state ? state->orbel() : OrbelState::idle;
    case StateModel::Phase::Kind::signedOut:
    case StateModel::Phase::Kind::noOrganization:
    case StateModel::Phase::Kind::seatLocked:
    case StateModel::Phase::Kind::unreachable:
        return OrbelState::offline;
    }
    return OrbelState::offline;
}

StateModel::StateModel(const platform::Ports &ports, const QProcessEnvironment &environment, QObject *parent)
    : QObject(parent)
    , m_ports(ports)
    , m_configuration(Configuration::read(environment))
    , m_api(m_configuration.baseURL, ports.network,
            [identity = ports.identity, model = QPointer<StateModel>(this)] {
                return sessionToken(identity, model && model->m_unauthorizedInARow > 0);
            })
    , m_session(*ports.identity, *ports.application)
    , m_pushOn(ports.settings->boolean(settingsKeys::pushOn).value_or(false))
    , m_orbel(orbelFor(m_phase, m_state))
    , m_deviceId(ports.settings->text(settingsKeys::deviceId))
{
    m_session.configure(environment, ports.application->bundleId());
    connect(ports.wake, &platform::WakeMonitor::woke, this, [this] { startPolling(); });
    // The launch runs from the event loop, after whoever builds the model has finished.
    QMetaObject::invokeMethod(
        this, [this] { detached(settle(SignedOutReason::none)); }, Qt::QueuedConnection);
}

StateModel::~StateModel()
{
    // Aborts the poll's transfers; its task then ends by itself.
    cancelPolling();
}

OrbelState StateModel::orbel() const
{
    return orbelFor(m_phase, m_state);
}

QCoro::Task<> StateModel::detached(QCoro::Task<> task)
{
    try {
        co_await task;
    } catch (...) {
        // Every outcome that matters is already written to the model.
    }
}

void StateModel::setPhase(Phase phase)
{
    if (replace(m_phase, phase))
        Q_EMIT phaseChanged();
    updateOrbel();
}

void StateModel::setState(std::optional<OrganizationState> state)
{
    if (replace(m_state, std::move(state)))
        Q_EMIT stateChanged();
    updateOrbel();
}

void StateModel::setOrganizations(QList<OrganizationChoice> organizations)
{
    if (replace(m_organizations, std::move(organizations)))
        Q_EMIT organizationsChanged();
}

void StateModel::setOrganizationName(std::optional<QString> name)
{
    if (replace(m_organizationName, std::move(name)))
        Q_EMIT organizationNameChanged();
}

void StateModel::setLid(double lid)
{
    if (replace(m_lid, lid))
        Q_EMIT lidChanged();
}

void StateModel::setPushProblem(std::optional<PushProblem> problem)
{
    if (replace(m_pushProblem, problem))
        Q_EMIT pushProblemChanged();
}

void StateModel::updateOrbel()
{
    if (replace(m_orbel, orbel()))
        Q_EMIT orbelChanged();
}

void StateModel::blinkIfChanged()
{
    const OrbelState shown = orbel();
    if (m_lastOrbel && *m_lastOrbel != shown && !m_ports.motion->reduceMotion())
        detached(blink(this, m_ports.clock));
    m_lastOrbel = shown;
}

QCoro::Task<> StateModel::blink(QPointer<StateModel> model, platform::Clock *clock)
{
    // Blinks are not serialised: overlapping ones interleave, and each ends fully open.
    for (const double lid : blinkLids) {
        if (!model)
            co_return;
        model->setLid(lid);
        auto pausing = clock->sleep(blinkStep);
        co_await pausing;
    }
}

} // namespace korvane::bar
