#pragma once

#include "KorvaneBar/Configuration.h"
#include "KorvaneBar/OrganizationChoice.h"
#include "KorvaneBar/Session.h"
#include "KorvaneBar/SharedConstants.h"
#include "KorvaneCore/API/API.h"
#include "KorvaneCore/Links.h"
#include "KorvaneCore/Orbel.h"
#include "Platform/Ports.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stop_token>

class QProcessEnvironment;

namespace korvane::bar {

class AppDelegate;

// The application's one model: what the icon and the panel show, and the actions of the panel.
// Lives on the main thread. Every property notifies only when its value really changes.
class StateModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(korvane::bar::StateModel::Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(std::optional<korvane::OrganizationState> state READ state NOTIFY stateChanged)
    Q_PROPERTY(
        QList<korvane::bar::OrganizationChoice> organizations READ organizations NOTIFY organizationsChanged)
    Q_PROPERTY(std::optional<QString> organizationName READ organizationName NOTIFY organizationNameChanged)
    Q_PROPERTY(double lid READ lid NOTIFY lidChanged)
    Q_PROPERTY(std::optional<korvane::bar::StateModel::PushProblem> pushProblem READ pushProblem NOTIFY
                   pushProblemChanged)
    Q_PROPERTY(bool pushOn READ pushOn NOTIFY pushOnChanged)
    Q_PROPERTY(korvane::OrbelState orbel READ orbel NOTIFY orbelChanged)
    Q_PROPERTY(bool delegateAttached READ delegateAttached NOTIFY delegateAttachedChanged)

public:
    enum class SignedOutReason { none, failed, sessionEnded };
    Q_ENUM(SignedOutReason)

    enum class PushProblem { denied, failed };
    Q_ENUM(PushProblem)

    // What the application is doing; the panel picks its view by it.
    class Phase
    {
    public:
        enum class Kind {
            signedOut,
            starting,
            chooseOrganization,
            noOrganization,
            seatLocked,
            live,
            unreachable
        };

        Phase() = default;
        static Phase signedOut(SignedOutReason reason) { return Phase(Kind::signedOut, reason); }
        static Phase starting() { return Phase(Kind::starting); }
        static Phase chooseOrganization() { return Phase(Kind::chooseOrganization); }
        static Phase noOrganization() { return Phase(Kind::noOrganization); }
        static Phase seatLocked() { return Phase(Kind::seatLocked); }
        static Phase live() { return Phase(Kind::live); }
        static Phase unreachable() { return Phase(Kind::unreachable); }

        Kind kind() const { return m_kind; }
        // Why the user is signed out; none in every other phase.
        SignedOutReason reason() const { return m_reason; }

        friend bool operator==(const Phase &, const Phase &) = default;

    private:
        explicit Phase(Kind kind, SignedOutReason reason = SignedOutReason::none)
            : m_kind(kind)
            , m_reason(reason)
        {}

        Kind m_kind = Kind::starting;
        SignedOutReason m_reason = SignedOutReason::none;
    };

    // The pause from the end of one refresh to the start of the next.
    static constexpr std::chrono::seconds pollInterval = shared::pollInterval;

    // Every port must be set; they outlive the model. The environment is read here and not kept.
    StateModel(const platform::Ports &ports, const QProcessEnvironment &environment,
               QObject *parent = nullptr);
    ~StateModel() override;

    Phase phase() const { return m_phase; }
    const std::optional<OrganizationState> &state() const { return m_state; }
    const QList<OrganizationChoice> &organizations() const { return m_organizations; }
    const std::optional<QString> &organizationName() const { return m_organizationName; }
    // The icon's opening, 1.0 fully open; lower only while it blinks.
    double lid() const { return m_lid; }
    std::optional<PushProblem> pushProblem() const { return m_pushProblem; }
    bool pushOn() const { return m_pushOn; }
    OrbelState orbel() const;
    bool delegateAttached() const { return !m_delegate.isNull(); }

    QUrl frontend() const { return m_configuration.frontend; }
    const Session &session() const { return m_session; }

    // The panel's actions. Each starts its own task and returns at once; the outcome shows only as
    // changed properties.
    void signIn();
    void signOut();
    void choose(OrganizationChoice choice);
    // The notifications switch, with the wanted state. Clears the push problem at once.
    void setPush(bool on);

    // Binds the application delegate and installs its callbacks; only the first call does anything.
    // With push on and a user signed in it asks for notification permission again.
    void attach(AppDelegate &delegate);

Q_SIGNALS:
    void phaseChanged();
    void stateChanged();
    void organizationsChanged();
    void organizationNameChanged();
    void lidChanged();
    void pushProblemChanged();
    void pushOnChanged();
    void orbelChanged();
    void delegateAttachedChanged();

private:
    // When a new poll sends its first refresh.
    enum class PollStart { atOnce, afterPause };

    // Session flow: StateModelSession.cpp.
    QCoro::Task<> settle(SignedOutReason reason, PollStart start = PollStart::atOnce);
    void startPolling(PollStart start = PollStart::atOnce);
    void cancelPolling();
    static QCoro::Task<> poll(QPointer<StateModel> model, std::stop_token stop, PollStart start);
    QCoro::Task<> refresh(std::stop_token stop);
    QCoro::Task<> signingIn();
    QCoro::Task<> signingOut();
    QCoro::Task<> choosing(OrganizationChoice choice);
    QCoro::Task<> removeDevice();
    void resetSignedOut(SignedOutReason reason);

    // Push: StateModelPush.cpp.
    // Asks again for notification permission while push is on and a delegate is attached.
    QCoro::Task<> renewPushPermission();
    // Asks for notification permission and, when it is granted, registers for remote notifications.
    QCoro::Task<bool> permitPush();
    QCoro::Task<> switchingPush(bool on);
    void store(bool pushOn);
    // Keeps the registration token and, while push is on, registers with it.
    void received(QString pushToken);
    // Silently nothing without a token or a signed-in user.
    QCoro::Task<> registerDevice();
    void open(const PushData &push);

    // The blink: StateModel.cpp.
    void blinkIfChanged();
    static QCoro::Task<> blink(QPointer<StateModel> model, platform::Clock *clock);

    // Runs a started task to its end and drops whatever it throws: nobody else awaits it.
    static QCoro::Task<> detached(QCoro::Task<> task);

    void setPhase(Phase phase);
    void setState(std::optional<OrganizationState> state);
    void setOrganizations(QList<OrganizationChoice> organizations);
    void setOrganizationName(std::optional<QString> name);
    void setLid(double lid);
    void setPushProblem(std::optional<PushProblem> problem);
    void updateOrbel();

    const platform::Ports m_ports;
    const Configuration m_configuration;
    const API m_api;
    const Session m_session;

    Phase m_phase;
    std::optional<OrganizationState> m_state;
    QList<OrganizationChoice> m_organizations;
    std::optional<QString> m_organizationName;
    double m_lid = 1.0;
    std::optional<PushProblem> m_pushProblem;
    bool m_pushOn = false;
    OrbelState m_orbel;

    // The polling task started last; a stopped one stays until the next start replaces it.
    std::optional<std::stop_source> m_polling;
    // Refreshes in a row that the service answered with 401.
    int m_unauthorizedInARow = 0;
    // The icon state at the last blink check.
    std::optional<OrbelState> m_lastOrbel;
    QPointer<AppDelegate> m_delegate;
    std::optional<QString> m_pushToken;
    std::optional<QString> m_deviceId;
};

// The icon state shown in a phase; the stored state counts only while live.
OrbelState orbelFor(const StateModel::Phase &phase, const std::optional<OrganizationState> &state);

} // namespace korvane::bar
