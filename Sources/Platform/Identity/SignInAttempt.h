#pragma once

#include "Platform/Identity/Pkce.h"
#include "Platform/Identity/SignInCallback.h"

#include <QObject>

#include <optional>
#include <stop_token>

namespace korvane::platform {

// One hosted sign-in between opening the page and its end: the callback that matched it, or the
// reason it failed. The first end counts; later ones change nothing.
class SignInAttempt : public QObject
{
    Q_OBJECT

public:
    SignInAttempt();

    const PkcePair &pkce() const { return m_pkce; }
    const QByteArray &state() const { return m_state; }

    bool hasEnded() const { return m_callback || m_failure; }
    const std::optional<SignInCallback> &callback() const { return m_callback; }
    const std::optional<QString> &failure() const { return m_failure; }
    // Whether it ended because another sign-in made it unneeded.
    bool wasSuperseded() const { return m_superseded; }
    // Stopped once the attempt has ended, so that waits tied to it end too.
    std::stop_token stopToken() const { return m_ended.get_token(); }

    void complete(SignInCallback callback);
    void fail(QString reason);
    void supersede();

Q_SIGNALS:
    void ended();

private:
    void end();

    PkcePair m_pkce;
    QByteArray m_state;
    std::optional<SignInCallback> m_callback;
    std::optional<QString> m_failure;
    bool m_superseded = false;
    std::stop_source m_ended;
};

} // namespace korvane::platform
