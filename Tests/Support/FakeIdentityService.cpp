#include "Support/FakeIdentityService.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>

namespace korvane::testing {
namespace {

const QByteArray formType = "application/x-www-form-urlencoded";

QByteArray base64Url(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QUrlQuery formOf(const FakeService::Request &request)
{
    return QUrlQuery(QString::fromUtf8(request.body));
}

QString item(const QUrlQuery &query, const QString &name)
{
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

QString testPublishableKey(const QString &host)
{
    return QStringLiteral("pk_test_") + QString::fromLatin1((host + u'$').toUtf8().toBase64());
}

FakeIdentityService::FakeIdentityService(QList<User> users, QObject *parent)
    : QObject(parent)
    , m_users(std::move(users))
{
    m_http.setFallback([this](const Request &request) { return handle(request); });
}

QString FakeIdentityService::publishableKey() const
{
    return testPublishableKey(QStringLiteral("127.0.0.1:%1").arg(m_http.port()));
}

void FakeIdentityService::endSession(const QString &sessionId)
{
    const auto found = m_sessions.find(sessionId);
    if (found != m_sessions.end())
        found->second.status = QStringLiteral("expired");
}

QStringList FakeIdentityService::activeSessionIds() const
{
    QStringList ids;
    for (const auto &[id, session] : m_sessions) {
        if (session.status == QLatin1StringView("active"))
            ids.append(id);
    }
    return ids;
}

std::optional<QString> FakeIdentityService::clientTokenOf(const QString &sessionId) const
{
    for (const auto &[id, client] : m_clients) {
        if (client.sessionIds.contains(sessionId))
            return client.token;
    }
    return std::nullopt;
}

QString FakeIdentityService::tokensPath(const QString &sessionId)
{
    return QStringLiteral("/v1/client/sessions/%1/tokens").arg(sessionId);
}

FakeService::Answer FakeIdentityService::handle(const Request &request)
{
    if (request.path == QLatin1StringView("/hosted/sign-in"))
        return request.method == "GET" ? hostedPage(request) : pickUser(request);
    if (!request.path.startsWith(QLatin1StringView("/v1/")))
        return error(404, QStringLiteral("resource_not_found"));
    // What the service asks of a native client.
    if (QUrlQuery(request.query).queryItemValue(QStringLiteral("_is_native")) != QLatin1StringView("true") ||
        request.headers.contains("origin") ||
        (request.method == "POST" && request.headers.value("content-type") != formType))
        return error(400, QStringLiteral("bad_request"));
    return handleClientApi(request, clientWithToken(request.headers.value("authorization")));
}

FakeService::Answer FakeIdentityService::handleClientApi(const Request &request, Client *client)
{
    static const QRegularExpression sessionRoute(
        QStringLiteral("^/v1/client/sessions/([^/]+)/(tokens|touch)(/[^/]+)?$"));
    const QString &path = request.path;
    if (path == QLatin1StringView("/v1/client/hosted_auth") && request.method == "POST")
        return hostedAuth(request, client);
    if (path == QLatin1StringView("/v1/client") &&
        (request.method == "GET" ||
         item(formOf(request), QStringLiteral("_method")) == QLatin1StringView("GET"))) {
        if (client && formOf(request).hasQueryItem(QStringLiteral("rotating_token_nonce")))
            return redeem(request, *client);
        return json({{QStringLiteral("response"), client ? QJsonValue(clientJson(*client)) : QJsonValue()},
                     {QStringLiteral("client"), client ? QJsonValue(clientJson(*client)) : QJsonValue()}},
                    client);
    }
    if (!client)
        return error(401, QStringLiteral("authentication_invalid"));
    if (path == QLatin1StringView("/v1/client/sessions") && request.method == "DELETE")
        return signOut(*client);
    if (path == QLatin1StringView("/v1/me/organization_memberships") && request.method == "GET")
        return memberships(request, *client);
    const QRegularExpressionMatch match = sessionRoute.match(path);
    if (match.hasMatch() && request.method == "POST") {
        const QString sessionId = QUrl::fromPercentEncoding(match.captured(1).toLatin1());
        return match.captured(2) == QLatin1StringView("tokens") ? sessionToken(request, *client, sessionId)
                                                                : touch(request, *client, sessionId);
    }
    return error(404, QStringLiteral("resource_not_found"));
}

FakeService::Answer FakeIdentityService::hostedAuth(const Request &request, Client *client)
{
    const QUrlQuery form = formOf(request);
    HostedAuth auth{{},
                    item(form, QStringLiteral("state")),
                    item(form, QStringLiteral("code_challenge")),
                    item(form, QStringLiteral("redirect_url"))};
    if (auth.state.isEmpty() || auth.challenge.isEmpty() || auth.redirectUrl.isEmpty())
        return error(422, QStringLiteral("form_param_missing"));
    if (!client)
        client = &newClient();
    auth.clientId = client->id;
    m_secrets.append(auth.state);
    const QString id = nextId(QStringLiteral("hosted"));
    m_hostedAuths.insert(id, auth);
    QUrl page = m_http.url(QStringLiteral("/hosted/sign-in"));
    page.setQuery(QStringLiteral("attempt=") + id);
    return json(
        {{QStringLiteral("response"), QJsonObject{{QStringLiteral("object"), QStringLiteral("hosted_auth")},
                                                  {QStringLiteral("url"), page.toString()}}}},
        client);
}

FakeService::Answer FakeIdentityService::hostedPage(const Request &request)
{
    const QString attempt = QUrlQuery(request.query).queryItemValue(QStringLiteral("attempt"));
    if (!m_hostedAuths.contains(attempt))
        return Answer{404, "No such sign-in"};
    QString page =
        QStringLiteral("<!doctype html><html><body><form method=\"post\" action=\"/hosted/sign-in\">"
                       "<input type=\"hidden\" name=\"attempt\" value=\"%1\">")
            .arg(attempt.toHtmlEscaped());
    for (const User &candidate : std::as_const(m_users)) {
        page += QStringLiteral("<label><input type=\"radio\" name=\"user\" value=\"%1\">%2</label>")
                    .arg(candidate.id.toHtmlEscaped(), candidate.name.toHtmlEscaped());
    }
    page += QStringLiteral("<button>Sign in</button></form></body></html>");
    return Answer{200, page.toUtf8(), {{"Content-Type", "text/html; charset=utf-8"}}};
}

FakeService::Answer FakeIdentityService::pickUser(const Request &request)
{
    const QUrlQuery form = formOf(request);
    const QString attempt = item(form, QStringLiteral("attempt"));
    const QString userId = item(form, QStringLiteral("user"));
    if (!m_hostedAuths.contains(attempt) || !user(userId))
        return Answer{400, "Pick a user"};
    const HostedAuth auth = m_hostedAuths.take(attempt);
    const QString nonce = secret(QStringLiteral("nonce"));
    const QString sessionId = nextId(QStringLiteral("sess"));
    m_pending.insert(nonce, PendingSession{auth.clientId, auth.challenge, sessionId, userId});

    QUrl callback(auth.redirectUrl);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("state"), auth.state);
    query.addQueryItem(QStringLiteral("rotating_token_nonce"), nonce);
    query.addQueryItem(QStringLiteral("created_session_id"), sessionId);
    callback.setQuery(query);
    return Answer{302, {}, {{"Location", callback.toEncoded()}}};
}

FakeService::Answer FakeIdentityService::redeem(const Request &request, Client &client)
{
    const QUrlQuery form = formOf(request);
    const QString nonce = item(form, QStringLiteral("rotating_token_nonce"));
    const QString verifier = item(form, QStringLiteral("code_verifier"));
    m_secrets.append(verifier);
    const auto pending = m_pending.constFind(nonce);
    const QByteArray challenge =
        base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
    if (pending == m_pending.cend() || pending->clientId != client.id ||
        pending->challenge != QString::fromLatin1(challenge))
        return error(422, QStringLiteral("verification_failed"));
    const PendingSession taken = m_pending.take(nonce);
    m_sessions[taken.sessionId] =
        Session{taken.sessionId, taken.userId, QStringLiteral("active"), std::nullopt};
    client.sessionIds.append(taken.sessionId);
    client.lastActiveSessionId = taken.sessionId;
    client.token = secret(QStringLiteral("client"));
    return json(
        {{QStringLiteral("response"), clientJson(client)}, {QStringLiteral("client"), clientJson(client)}},
        &client);
}

FakeService::Answer FakeIdentityService::sessionToken(const Request &request, Client &client,
                                                      const QString &sessionId)
{
    const Session *session = activeSessionOf(client, sessionId);
    if (!session)
        return error(401, QStringLiteral("signed_out"));
    const QString organizationId = item(formOf(request), QStringLiteral("organization_id"));
    if (!organizationId.isEmpty() && !isMember(session->userId, organizationId))
        return error(422, QStringLiteral("form_param_value_invalid"));
    const QJsonObject token{{QStringLiteral("object"), QStringLiteral("token")},
                            {QStringLiteral("jwt"), jwt(*session, organizationId)}};
    switch (m_tokenAnswer) {
    case TokenAnswer::bare:
        break;
    case TokenAnswer::wrapped:
        return json({{QStringLiteral("response"), token}, {QStringLiteral("client"), clientJson(client)}},
                    &client);
    case TokenAnswer::wrappedWithNullClient:
        return json({{QStringLiteral("response"), token}, {QStringLiteral("client"), QJsonValue()}}, &client);
    }
    return json(token, &client);
}

FakeService::Answer FakeIdentityService::touch(const Request &request, Client &client,
                                               const QString &sessionId)
{
    Session *session = activeSessionOf(client, sessionId);
    if (!session)
        return error(401, QStringLiteral("signed_out"));
    const QUrlQuery form = formOf(request);
    if (form.hasQueryItem(QStringLiteral("active_organization_id"))) {
        const QString organizationId = item(form, QStringLiteral("active_organization_id"));
        if (!organizationId.isEmpty() && !isMember(session->userId, organizationId))
            return error(422, QStringLiteral("form_param_value_invalid"));
        session->activeOrganizationId =
            organizationId.isEmpty() ? std::nullopt : std::optional<QString>(organizationId);
    }
    client.lastActiveSessionId = sessionId;
    return json(
        {{QStringLiteral("response"), sessionJson(*session)}, {QStringLiteral("client"), clientJson(client)}},
        &client);
}

FakeService::Answer FakeIdentityService::memberships(const Request &request, Client &client)
{
    const QUrlQuery query(request.query);
    const Session *session =
        activeSessionOf(client, query.queryItemValue(QStringLiteral("_clerk_session_id")));
    if (!session)
        return error(401, QStringLiteral("signed_out"));
    const User &member = *user(session->userId);
    const qsizetype limit = query.queryItemValue(QStringLiteral("limit")).toInt();
    const qsizetype offset = query.queryItemValue(QStringLiteral("offset")).toInt();
    QJsonArray data;
    for (const Organization &organization : member.organizations.mid(offset, limit))
        data.append(membershipJson(member, organization));
    const QJsonObject page{{QStringLiteral("data"), data},
                           {QStringLiteral("total_count"), int(member.organizations.size())}};
    return json({{QStringLiteral("response"), page}, {QStringLiteral("client"), clientJson(client)}},
                &client);
}

FakeService::Answer FakeIdentityService::signOut(Client &client)
{
    for (const QString &id : std::as_const(client.sessionIds))
        m_sessions[id].status = QStringLiteral("ended");
    client.sessionIds.clear();
    client.lastActiveSessionId.reset();
    return json(
        {{QStringLiteral("response"), clientJson(client)}, {QStringLiteral("client"), clientJson(client)}},
        &client);
}

FakeIdentityService::Client *FakeIdentityService::clientWithToken(const QByteArray &token)
{
    for (auto &[id, client] : m_clients) {
        if (!token.isEmpty() && client.token.toUtf8() == token)
            return &client;
    }
    return nullptr;
}

FakeIdentityService::Client &FakeIdentityService::newClient()
{
    const QString id = nextId(QStringLiteral("client"));
    return m_clients[id] = Client{id, secret(QStringLiteral("client")), {}, std::nullopt};
}

const FakeIdentityService::User *FakeIdentityService::user(const QString &id) const
{
    for (const User &candidate : m_users) {
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}

bool FakeIdentityService::isMember(const QString &userId, const QString &organizationId) const
{
    const User *member = user(userId);
    return member &&
           std::any_of(member->organizations.cbegin(), member->organizations.cend(),
                       [&](const Organization &organization) { return organization.id == organizationId; });
}

FakeIdentityService::Session *FakeIdentityService::activeSessionOf(const Client &client,
                                                                   const QString &sessionId)
{
    const auto found = m_sessions.find(sessionId);
    if (!client.sessionIds.contains(sessionId) || found == m_sessions.end() ||
        found->second.status != QLatin1StringView("active"))
        return nullptr;
    return &found->second;
}

QString FakeIdentityService::nextId(const QString &prefix)
{
    return QStringLiteral("%1_%2").arg(prefix).arg(++m_lastId);
}

QString FakeIdentityService::secret(const QString &prefix)
{
    QByteArray random(24, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    const QString value = prefix + u'_' + QString::fromLatin1(base64Url(random));
    m_secrets.append(value);
    return value;
}

QString FakeIdentityService::jwt(const Session &session, const QString &organizationId)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QJsonObject claims{{QStringLiteral("sid"), session.id},
                       {QStringLiteral("sub"), session.userId},
                       {QStringLiteral("iat"), now},
                       {QStringLiteral("exp"), now + qint64(m_tokenLifetime.count())},
                       {QStringLiteral("jti"), nextId(QStringLiteral("jwt"))}};
    if (!organizationId.isEmpty())
        claims.insert(QStringLiteral("org_id"), organizationId);
    const QByteArray header = base64Url(R"({"alg":"none","typ":"JWT"})");
    const QByteArray payload = base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QString token = QString::fromLatin1(header + '.' + payload + '.' + base64Url("unsigned"));
    m_secrets.append(token);
    return token;
}

QJsonObject FakeIdentityService::clientJson(const Client &client) const
{
    QJsonArray sessions;
    for (const QString &id : client.sessionIds)
        sessions.append(sessionJson(m_sessions.at(id)));
    return {{QStringLiteral("object"), QStringLiteral("client")},
            {QStringLiteral("id"), client.id},
            {QStringLiteral("sessions"), sessions},
            {QStringLiteral("last_active_session_id"),
             client.lastActiveSessionId ? QJsonValue(*client.lastActiveSessionId) : QJsonValue()}};
}

QJsonObject FakeIdentityService::sessionJson(const Session &session) const
{
    const User &member = *user(session.userId);
    QJsonArray memberships;
    for (const Organization &organization : member.organizations)
        memberships.append(membershipJson(member, organization));
    return {{QStringLiteral("object"), QStringLiteral("session")},
            {QStringLiteral("id"), session.id},
            {QStringLiteral("status"), session.status},
            {QStringLiteral("last_active_organization_id"),
             session.activeOrganizationId ? QJsonValue(*session.activeOrganizationId) : QJsonValue()},
            {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), member.id},
                                                 {QStringLiteral("first_name"), member.name},
                                                 {QStringLiteral("organization_memberships"), memberships}}}};
}

QJsonObject FakeIdentityService::membershipJson(const User &member, const Organization &organization) const
{
    return {{QStringLiteral("object"), QStringLiteral("organization_membership")},
            {QStringLiteral("id"), QStringLiteral("orgmem_%1_%2").arg(organization.id, member.id)},
            {QStringLiteral("role"), QStringLiteral("org:member")},
            {QStringLiteral("organization"),
             QJsonObject{{QStringLiteral("object"), QStringLiteral("organization")},
                         {QStringLiteral("id"), organization.id},
                         {QStringLiteral("name"), organization.name}}}};
}

FakeService::Answer FakeIdentityService::json(const QJsonObject &body, const Client *client) const
{
    Answer answer{
        200, QJsonDocument(body).toJson(QJsonDocument::Compact), {{"Content-Type", "application/json"}}};
    if (client)
        answer.headers.append({"Authorization", client->token.toUtf8()});
    return answer;
}

FakeService::Answer FakeIdentityService::error(int status, const QString &code)
{
    const QJsonObject entry{{QStringLiteral("code"), code},
                            {QStringLiteral("message"), code},
                            {QStringLiteral("long_message"), code}};
    return Answer{status,
                  QJsonDocument(QJsonObject{{QStringLiteral("errors"), QJsonArray{entry}}})
                      .toJson(QJsonDocument::Compact),
                  {{"Content-Type", "application/json"}}};
}

} // namespace korvane::testing
