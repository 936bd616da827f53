#pragma once

#include "Platform/IdentityError.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace korvane::platform {

// The client of the hosted identity service: who is signed in, their organizations, the active one,
// the API's bearer token, hosted sign-in and sign-out. Used on the main thread only.
class IdentityClient : public QObject
{
    Q_OBJECT

public:
    struct Setup
    {
        QString publishableKey;
        QString redirectUrl;    // "<bundle id>://callback"
        QString callbackScheme; // the bundle id
        QString keychainService;
    };

    struct Organization
    {
        QString id;
        QString name;

        friend bool operator==(const Organization &, const Organization &) = default;
    };

    struct TokenOptions
    {
        std::optional<QString> templateName;
        int expiryBufferSeconds = 10;
        bool skipCache = false;
    };

    using QObject::QObject;

    virtual void configure(const Setup &setup) = 0;
    // Returns once what the client remembers from earlier runs has been read back, at once after
    // that; only then does sessionId() tell whether a remembered sign-in still holds.
    virtual QCoro::Task<> whenRestored() = 0;

    virtual std::optional<QString> sessionId() const = 0;
    virtual bool hasUser() const = 0;
    // The current session's active organization; none when none is active or nobody is signed in.
    virtual std::optional<Organization> activeOrganization() const = 0;

    // One page of the user's memberships, in the service's order. Throws IdentityError.
    virtual QCoro::Task<QList<Organization>> organizationMemberships(int page, int pageSize) = 0;
    // Throws IdentityError.
    virtual QCoro::Task<> setActiveOrganization(QString sessionId, QString organizationId) = 0;
    // Returns once a session exists. Several may be under way at once, each with its own page: the
    // first return that matches one of them signs in. Throws SignInSuperseded when another one
    // signed in, or when this one failed while another one is still under way; IdentityError,
    // cancellation included, when the last one under way fails.
    virtual QCoro::Task<> signInWithHostedPage() = 0;
    // None when nobody is signed in. Two calls may run at once. Throws IdentityError.
    virtual QCoro::Task<std::optional<QString>> sessionToken(TokenOptions options) = 0;
    // Ends the current sign-in; afterwards nobody is signed in, even when it throws IdentityError
    // because the service could not be told.
    virtual QCoro::Task<> signOut() = 0;
};

} // namespace korvane::platform
