// StateModel's push operations: binding the application delegate, the notifications switch, this
// computer's registration at the service, and the page of an opened notification.

#include "KorvaneBar/AppDelegate.h"
#include "KorvaneBar/PushLog.h"
#include "KorvaneBar/SettingsKeys.h"
#include "KorvaneBar/StateModel.h"
#include "Platform/ApplicationInfo.h"
#include "Platform/IdentityClient.h"
#include "Platform/RemoteNotifications.h"
#include "Platform/SettingsStore.h"
#include "Platform/UrlOpener.h"
#include "Platform/UserNotifications.h"

namespace korvane::bar {

void StateModel::attach(AppDelegate &delegate)
{
    if (m_delegate)
        return;
    m_delegate = &delegate;
    Q_EMIT delegateAttachedChanged();

    const QPointer<StateModel> self(this);
    delegate.onPushToken = [self](const QString &token) {
        if (self)
            self->received(token);
    };
    delegate.onPushFailure = [self] {
        if (self)
            self->setPushProblem(PushProblem::failed);
    };
    delegate.onPushTap = [self](const PushData &data) {
        if (self)
            self->open(data);
    };

    if (m_pushOn && m_ports.identity->sessionId())
        detached(renewPushPermission());
}

void StateModel::setPush(bool on)
{
    // At once, so the note under the switch returns to the hint before any answer.
    setPushProblem(std::nullopt);
    detached(switchingPush(on));
}

QCoro::Task<> StateModel::renewPushPermission()
{
    if (!m_pushOn || !delegateAttached())
        co_return;
    // A refusal here records nothing: the switch stays as the user left it.
    auto asking = permitPush();
    co_await asking;
}

QCoro::Task<bool> StateModel::permitPush()
{
    const QPointer<StateModel> self(this);
    platform::UserNotifications *const notifications = m_ports.notifications;
    bool granted = false;
    try {
        auto asking = notifications->requestAuthorization();
        granted = co_await asking;
    } catch (...) {
        // A request that failed counts as refused.
    }
    if (!self || !granted)
        co_return false;
    m_ports.remoteNotifications->registerForRemoteNotifications();
    co_return true;
}

QCoro::Task<> StateModel::switchingPush(bool on)
{
    if (!on) {
        store(false);
        // The token stays, so switching on again registers with it at once.
        auto removing = removeDevice();
        co_await removing;
        co_return;
    }
    if (!m_delegate) {
        setPushProblem(PushProblem::denied);
        store(false);
        co_return;
    }

    const QPointer<StateModel> self(this);
    auto asking = permitPush();
    const bool granted = co_await asking;
    if (!self)
        co_return;
    if (!granted) {
        setPushProblem(PushProblem::denied);
        store(false);
        co_return;
    }
    store(true);
    auto registering = registerDevice();
    co_await registering;
}

void StateModel::store(bool pushOn)
{
    if (m_pushOn != pushOn) {
        m_pushOn = pushOn;
        Q_EMIT pushOnChanged();
    }
    m_ports.settings->setBoolean(settingsKeys::pushOn, pushOn);
}

void StateModel::received(QString pushToken)
{
    // Not compared with the last one: every token reported while push is on is registered.
    m_pushToken = std::move(pushToken);
    if (m_pushOn)
        detached(registerDevice());
}

QCoro::Task<> StateModel::registerDevice()
{
    if (!m_pushToken || !m_ports.identity->sessionId())
        co_return;
    const QPointer<StateModel> self(this);
    const QString token = *m_pushToken;
    platform::ApplicationInfo *const application = m_ports.application;

    auto naming = application->hostName();
    const std::optional<QString> host = co_await naming;
    if (!self)
        co_return;
    const DeviceRegistration registration(token, host.value_or(QStringLiteral("Mac")),
                                          application->version().value_or(QStringLiteral("0.0.0")),
                                          application->localeIdentifier());

    // A copy, so the request in flight never depends on the model still existing.
    const API api = m_api;
    std::optional<QString> id;
    try {
        auto registering = api.registerDevice(registration);
        id = co_await registering;
    } catch (...) {
        // Every failure is told the same way below.
    }
    if (!self)
        co_return;
    if (!id) {
        qCCritical(pushLog) << "device registration failed";
        setPushProblem(PushProblem::failed);
        co_return;
    }
    m_deviceId = id;
    m_ports.settings->setText(settingsKeys::deviceId, *id);
    setPushProblem(std::nullopt);
    qCInfo(pushLog) << "device registered";
}

void StateModel::open(const PushData &push)
{
    // The page belongs to the organization that the payload names, whichever one is active here.
    const AppLinks links(frontend(), m_session.organizationId());
    if (const std::optional<QUrl> page = links.push(push))
        m_ports.urls->open(*page);
}

} // namespace korvane::bar
