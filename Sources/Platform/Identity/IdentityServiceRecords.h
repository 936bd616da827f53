#pragma once

#include "Platform/IdentityClient.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <optional>

namespace korvane::platform {

// Who is signed in, as the identity service's client record tells it.
struct ClientSession
{
    std::optional<QString> sessionId;
    std::optional<IdentityClient::Organization> activeOrganization;

    friend bool operator==(const ClientSession &, const ClientSession &) = default;
};

struct ClientRecord
{
    // The last active session, when it is still active.
    ClientSession current;
    QStringList activeSessionIds;
};

// The readers throw IdentityError for an answer of another shape.

// A client, or null for a client without sessions.
ClientRecord readClient(const QJsonValue &client);
// The page of "GET /v1/me/organization_memberships", in the service's order.
QList<IdentityClient::Organization> readMemberships(const QJsonObject &answer);
// The "jwt" of a token answer, bare or as the answer's "response"; empty when nobody is signed in.
QString readJwt(const QJsonObject &answer);
// The "url" of a hosted-auth answer, not yet checked.
QUrl readHostedPage(const QJsonObject &answer);

// A session token's "exp" claim in seconds since the epoch; none when it has none or one that is no
// time between the epoch and the year 9999, so that such a token counts as expiring already.
std::optional<qint64> tokenExpiry(const QString &jwt);
// The "code" of every entry of an error answer.
QStringList errorCodes(const QByteArray &body);

} // namespace korvane::platform
