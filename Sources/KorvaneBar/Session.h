#pragma once

#include "KorvaneBar/OrganizationChoice.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QProcessEnvironment;

namespace korvane::platform {
class ApplicationInfo;
class IdentityClient;
} // namespace korvane::platform

namespace korvane::bar {

// The application's view of the identity client. It keeps nothing: every answer is read from the
// client when asked. Used on the main thread; the client and the application's facts outlive it.
class Session
{
public:
    static const QString keychainService;
    // A build setting: "pk_live_" and 27 base64 characters.
    static QString builtInPublishableKey();

    Session(platform::IdentityClient &identity, const platform::ApplicationInfo &application);

    // Once per process. KORVANE_CLERK_KEY, when set (even to nothing), replaces the built-in key.
    void configure(const QProcessEnvironment &environment, const QString &bundleId) const;

    std::optional<QString> organizationId() const;
    std::optional<QString> organizationName() const;

    // The first page of 100 memberships, sorted by name as the panel's language (English or German)
    // orders them, whatever the process locale, ignoring case; names that compare the same keep the
    // service's order. Empty, without asking, when nobody is signed in. Throws the client's error.
    QCoro::Task<QList<OrganizationChoice>> organizations() const;
    // Does nothing without a session. Throws the client's error.
    QCoro::Task<> activate(QString organizationId) const;
    // Throws the client's error, the user's cancellation included.
    QCoro::Task<> signIn() const;

private:
    // The coroutines above read it only before their first wait, so a Session may go away while
    // one of them is still under way.
    platform::IdentityClient *m_identity;
    const platform::ApplicationInfo *m_application;
};

} // namespace korvane::bar
