#include "Platform/Identity/IdentityServiceRecords.h"

#include "KorvaneCore/API/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace korvane::platform {
namespace {

using json::array;
using json::object;
using json::optionalText;
using json::text;

[[noreturn]] void unexpected()
{
    throw IdentityError("The identity service gave an answer of an unknown shape");
}

// The shared readers refuse with json::ReadFailure; callers of these readers expect an IdentityError.
template <typename Read>
auto reading(const Read &read) -> decltype(read())
{
    try {
        return read();
    } catch (const json::ReadFailure &) {
        unexpected();
    }
}

// 9999-12-31T23:59:59Z.
constexpr qint64 latestExpiry = 253'402'300'799;

IdentityClient::Organization organization(const QJsonValue &membership)
{
    const QJsonObject organization = object(object(membership).value(QLatin1StringView("organization")));
    return {text(organization, QLatin1StringView("id")), text(organization, QLatin1StringView("name"))};
}

// The organization among the user's memberships; none when the user is no member of it.
std::optional<IdentityClient::Organization> membershipOf(const QJsonObject &session,
                                                         const QString &organizationId)
{
    const QJsonObject user = object(session.value(QLatin1StringView("user")));
    for (const QJsonValue membership : array(user.value(QLatin1StringView("organization_memberships")))) {
        IdentityClient::Organization candidate = organization(membership);
        if (candidate.id == organizationId)
            return candidate;
    }
    return std::nullopt;
}

} // namespace

ClientRecord readClient(const QJsonValue &client)
{
    return reading([&]() -> ClientRecord {
        if (client.isNull())
            return {};
        const QJsonObject record = object(client);
        const std::optional<QString> lastActive =
            optionalText(record, QLatin1StringView("last_active_session_id"));
        ClientRecord result;
        for (const QJsonValue value : array(record.value(QLatin1StringView("sessions")))) {
            const QJsonObject session = object(value);
            const QString id = text(session, QLatin1StringView("id"));
            if (text(session, QLatin1StringView("status")) != QLatin1StringView("active"))
                continue;
            result.activeSessionIds.append(id);
            if (id != lastActive)
                continue;
            result.current.sessionId = id;
            if (const auto organizationId =
                    optionalText(session, QLatin1StringView("last_active_organization_id")))
                result.current.activeOrganization = membershipOf(session, *organizationId);
        }
        return result;
    });
}

QList<IdentityClient::Organization> readMemberships(const QJsonObject &answer)
{
    return reading([&]() -> QList<IdentityClient::Organization> {
        const QJsonObject page = object(answer.value(QLatin1StringView("response")));
        QList<IdentityClient::Organization> result;
        for (const QJsonValue membership : array(page.value(QLatin1StringView("data"))))
            result.append(organization(membership));
        return result;
    });
}

QString readJwt(const QJsonObject &answer)
{
    return reading([&]() -> QString {
        // The token itself, or wrapped as the answer's "response" beside the piggybacked client.
        const QJsonValue response = answer.value(QLatin1StringView("response"));
        const QJsonObject token = response.isObject() ? response.toObject() : answer;
        if (text(token, QLatin1StringView("object")) != QLatin1StringView("token"))
            unexpected();
        return text(token, QLatin1StringView("jwt"));
    });
}

QUrl readHostedPage(const QJsonObject &answer)
{
    return reading([&]() -> QUrl {
        const QJsonObject hostedAuth = object(answer.value(QLatin1StringView("response")));
        return QUrl(text(hostedAuth, QLatin1StringView("url")), QUrl::StrictMode);
    });
}

std::optional<qint64> tokenExpiry(const QString &jwt)
{
    const QStringList parts = jwt.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    const auto decoding = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoding)
        return std::nullopt;
    const QJsonValue expiry =
        QJsonDocument::fromJson(decoding.decoded).object().value(QLatin1StringView("exp"));
    if (!expiry.isDouble())
        return std::nullopt;
    // Checked before the conversion, which is undefined outside qint64; a time before the epoch or
    // after the year 9999 has expired already or is no time at all.
    const double seconds = expiry.toDouble();
    if (!(seconds >= 0 && seconds <= double(latestExpiry)))
        return std::nullopt;
    return qint64(seconds);
}

QStringList errorCodes(const QByteArray &body)
{
    QStringList codes;
    const QJsonArray errors =
        QJsonDocument::fromJson(body).object().value(QLatin1StringView("errors")).toArray();
    for (const QJsonValue error : errors)
        codes.append(error.toObject().value(QLatin1StringView("code")).toString());
    return codes;
}

} // namespace korvane::platform
