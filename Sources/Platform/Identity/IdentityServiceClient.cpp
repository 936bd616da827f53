#include "Platform/Identity/IdentityServiceClient.h"

#include "KorvaneCore/Transfer.h"
#include "Platform/Clock.h"
#include "Platform/Identity/ClientTokenStore.h"
#include "Platform/Identity/PublishableKey.h"
#include "Platform/Identity/SendableToken.h"
#include "Platform/Identity/ServiceUrl.h"
#include "Platform/Identity/SignInAttempt.h"
#include "Platform/SettingsStore.h"
#include "Platform/UrlOpener.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace korvane::platform {
namespace {

Q_LOGGING_CATEGORY(identityLog, "korvane.identity")

const QString sessionIdKey = QStringLiteral("identity.sessionId");
const QString organizationIdKey = QStringLiteral("identity.organizationId");
const QString organizationNameKey = QStringLiteral("identity.organizationName");

// An error answer of the service; callers see an IdentityError.
class ServiceRefusal : public IdentityError
{
public:
    ServiceRefusal(int status, QStringList codes)
        : IdentityError(QStringLiteral("The identity service answered %1 (%2)")
                            .arg(status)
                            .arg(codes.join(QLatin1StringView(", ")))
                            .toStdString())
        , m_status(status)
        , m_codes(std::move(codes))
    {}

    // The client token no longer speaks for a signed-in client.
    bool isSignedOut() const { return m_status == 401 && m_codes.contains(QLatin1StringView("signed_out")); }

    // The session the call was about is gone: only a fresh look at the client tells what remains.
    bool meansSessionGone() const
    {
        if (m_status == 401)
            return m_codes.contains(QLatin1StringView("signed_out")) ||
                   m_codes.contains(QLatin1StringView("authentication_invalid"));
        return m_status == 404 && m_codes.contains(QLatin1StringView("resource_not_found"));
    }

private:
    int m_status;
    QStringList m_codes;
};

[[noreturn]] void closed()
{
    throw IdentityError("The identity client has closed");
}

QByteArray formBody(const QList<std::pair<QString, QString>> &form)
{
    QByteArrayList fields;
    for (const auto &[name, value] : form)
        fields.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    return fields.join('&');
}

// Ids and names from elsewhere stay one path segment each.
QString percentEncoded(const QString &segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

QString sessionPath(const QString &sessionId, const QString &below)
{
    return QStringLiteral("/client/sessions/") + percentEncoded(sessionId) + below;
}

QCoro::Task<> expireAfter(Clock *clock, std::shared_ptr<SignInAttempt> attempt)
{
    try {
        auto sleeping = clock->sleep(IdentityServiceClient::signInTimeout, attempt->stopToken());
        const bool elapsed = co_await sleeping;
        if (elapsed)
            attempt->fail(QStringLiteral("No sign-in came back within 10 minutes"));
    } catch (...) {
    }
}

} // namespace

IdentityServiceClient::IdentityServiceClient(QNetworkAccessManager *network, SecretStore *secrets,
                                             SettingsStore *settings, UrlOpener *urls, Clock *clock,
                                             QObject *parent)
    : IdentityClient(parent)
    , m_network(network)
    , m_secrets(secrets)
    , m_settings(settings)
    , m_urls(urls)
    , m_clock(clock)
{}

IdentityServiceClient::~IdentityServiceClient()
{
    for (const auto &attempt : std::exchange(m_signIns, {}))
        attempt->fail(QStringLiteral("The identity client has closed"));
}

void IdentityServiceClient::configure(const Setup &setup)
{
    m_setup = setup;
    m_session = {};
    m_sessionTokens.forget();
    m_tokens.reset();
    const std::optional<QUrl> service = identityServiceUrl(setup.publishableKey);
    if (!service) {
        m_serviceUrl = QUrl();
        qCCritical(identityLog) << "The publishable key does not parse: nobody can sign in";
        return;
    }
    m_serviceUrl = *service;
    m_tokens = std::make_unique<ClientTokenStore>(m_secrets, setup.keychainService, m_clock);
    // Before anybody who waits for the token hears of it, so they all find the session restored.
    if (m_tokens->isLoaded())
        restoreSession();
    else
        connect(m_tokens.get(), &ClientTokenStore::loaded, this, &IdentityServiceClient::restoreSession);
}

QCoro::Task<> IdentityServiceClient::whenRestored()
{
    if (!m_tokens)
        co_return;
    auto loading = m_tokens->whenLoaded();
    co_await loading;
}

QString IdentityServiceClient::activeOrganizationIdOrEmpty() const
{
    return m_session.activeOrganization ? m_session.activeOrganization->id : QString();
}

void IdentityServiceClient::restoreSession()
{
    // The remembered session is usable only with the client token it belongs to. When the secret
    // store did not answer, it stays remembered for a later start.
    if (!m_tokens->hasToken()) {
        if (m_tokens->wasRead())
            forget();
        return;
    }
    ClientSession remembered;
    remembered.sessionId = m_settings->text(sessionIdKey);
    const auto organizationId = m_settings->text(organizationIdKey);
    const auto organizationName = m_settings->text(organizationNameKey);
    if (remembered.sessionId && organizationId && organizationName)
        remembered.activeOrganization = Organization{*organizationId, *organizationName};
    m_session = remembered;
}

void IdentityServiceClient::forget()
{
    m_session = {};
    m_sessionTokens.forget();
    m_settings->remove(sessionIdKey);
    m_settings->remove(organizationIdKey);
    m_settings->remove(organizationNameKey);
}

void IdentityServiceClient::adopt(const ClientSession &session)
{
    if (session == m_session)
        return;
    if (!session.sessionId) {
        forget();
        return;
    }
    m_session = session;
    m_sessionTokens.forget();
    // This run's sign-in replaces whatever the keyring held, also when it could not be read.
    m_tokens->takeOverStore();
    m_settings->setText(sessionIdKey, *session.sessionId);
    if (session.activeOrganization) {
        m_settings->setText(organizationIdKey, session.activeOrganization->id);
        m_settings->setText(organizationNameKey, session.activeOrganization->name);
    } else {
        m_settings->remove(organizationIdKey);
        m_settings->remove(organizationNameKey);
    }
}

QUrl IdentityServiceClient::url(const Call &call) const
{
    QUrl result = m_serviceUrl;
    result.setPath(m_serviceUrl.path(QUrl::FullyEncoded) + call.path, QUrl::TolerantMode);
    QUrlQuery query = call.query;
    query.addQueryItem(QStringLiteral("_is_native"), QStringLiteral("true"));
    result.setQuery(query);
    return result;
}

QCoro::Task<QJsonObject> IdentityServiceClient::send(Call call)
{
    const QPointer<IdentityServiceClient> self(this);
    auto reading = m_tokens->current();
    const std::optional<QString> token = co_await reading;
    if (!self || !m_network)
        closed();
    const quint64 generation = m_tokens->generation();

    QNetworkRequest request(url(call));
    if (token)
        request.setRawHeader(QByteArrayLiteral("Authorization"), token->toUtf8());
    std::optional<QByteArray> form;
    if (call.method == "POST") {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        form = formBody(call.form);
    }
    auto exchanging = exchange(*m_network, request, call.method, form, TransferBounds{});
    const ReplyPointer reply = co_await exchanging;
    if (!self)
        closed();

    if (reply->hasRawHeader(QByteArrayLiteral("Authorization"))) {
        const QByteArray value = reply->rawHeader(QByteArrayLiteral("Authorization")).trimmed();
        const bool dropped = value.isEmpty() || value == "Bearer";
        const QString handedOver = QString::fromUtf8(value);
        if (!dropped && !isSendableToken(handedOver))
            throw IdentityError("The identity service handed over a client token that cannot be sent");
        m_tokens->replace(dropped ? std::nullopt : std::optional<QString>(handedOver), generation);
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (failedInTransport(*reply))
        throw IdentityError("The identity service cannot be reached");
    const QByteArray body = reply->readAll();
    if (status.toInt() < 200 || status.toInt() > 299)
        throw ServiceRefusal(status.toInt(), errorCodes(body));
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        throw IdentityError("The identity service gave an answer that is no JSON object");
    const QJsonObject answer = document.object();

    // A null "response" of a client read means signed out; a missing piggybacked client tells nothing,
    // and a null one only that the client must be read before anything is concluded.
    const QJsonValue client = answer.value(call.clientMember);
    const bool isClientRead = call.clientMember == QLatin1StringView("response");
    // An answer to a request sent before a sign-out must not sign the user in again.
    if (generation != m_tokens->generation())
        co_return answer;
    if (client.isObject() || (client.isNull() && isClientRead)) {
        adopt(readClient(client).current);
    } else if (client.isNull() && answer.contains(call.clientMember)) {
        auto refreshing = refreshClient();
        co_await refreshing;
    }
    co_return answer;
}

QCoro::Task<std::optional<QJsonObject>> IdentityServiceClient::sendForSession(Call call, QString sessionId)
{
    try {
        auto sending = send(std::move(call));
        QJsonObject answer = co_await sending;
        co_return std::optional<QJsonObject>(std::move(answer));
    } catch (const ServiceRefusal &error) {
        if (!error.meansSessionGone())
            throw;
    }
    // Only reached when the session seemed gone: the client record decides.
    auto refreshing = refreshClient();
    co_await refreshing;
    if (m_session.sessionId == sessionId)
        throw IdentityError("The identity service refused a session that it still lists");
    co_return std::nullopt;
}

QCoro::Task<> IdentityServiceClient::refreshClient()
{
    auto sending = send({"GET", QStringLiteral("/client"), {}, {}, QLatin1StringView("response")});
    co_await sending;
}

QCoro::Task<QList<IdentityClient::Organization>> IdentityServiceClient::organizationMemberships(int page,
                                                                                                int pageSize)
{
    auto restoring = whenRestored();
    co_await restoring;
    if (!isConfigured() || !m_session.sessionId)
        throw IdentityError("Nobody is signed in");
    const QString sessionId = *m_session.sessionId;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("limit"), QString::number(pageSize));
    query.addQueryItem(QStringLiteral("offset"), QString::number(std::max(page - 1, 0) * pageSize));
    query.addQueryItem(QStringLiteral("paginated"), QStringLiteral("true"));
    query.addQueryItem(QStringLiteral("_clerk_session_id"), sessionId);
    auto sending = sendForSession({"GET", QStringLiteral("/me/organization_memberships"), query}, sessionId);
    const std::optional<QJsonObject> answer = co_await sending;
    if (!answer)
        throw IdentityError("The session has ended");
    co_return readMemberships(*answer);
}

QCoro::Task<> IdentityServiceClient::setActiveOrganization(QString sessionId, QString organizationId)
{
    auto restoring = whenRestored();
    co_await restoring;
    if (!isConfigured() || !m_session.sessionId)
        throw IdentityError("Nobody is signed in");
    const Call touch{"POST",
                     sessionPath(sessionId, QStringLiteral("/touch")),
                     {},
                     {{QStringLiteral("active_organization_id"), organizationId},
                      {QStringLiteral("intent"), QStringLiteral("select_org")}}};
    auto sending = sendForSession(touch, sessionId);
    const std::optional<QJsonObject> answer = co_await sending;
    if (!answer)
        throw IdentityError("The session has ended");
    if (m_session.sessionId == sessionId &&
        (!m_session.activeOrganization || m_session.activeOrganization->id != organizationId))
        throw IdentityError("The identity service did not make the organization active");
}

QCoro::Task<std::optional<QString>> IdentityServiceClient::sessionToken(TokenOptions options)
{
    auto restoring = whenRestored();
    co_await restoring;
    if (!isConfigured() || !m_session.sessionId)
        co_return std::nullopt;
    SessionTokens::Key key{*m_session.sessionId, activeOrganizationIdOrEmpty(), options.templateName};
    if (!options.skipCache) {
        if (std::optional<QString> cached = m_sessionTokens.cached(key, options.expiryBufferSeconds))
            co_return cached;
    }
    auto asking = m_sessionTokens.shared(key, [this, key] { return requestToken(key); });
    std::optional<QString> token = co_await asking;
    co_return token;
}

QCoro::Task<std::optional<QString>> IdentityServiceClient::requestToken(SessionTokens::Key key)
{
    const QString below = key.templateName ? QStringLiteral("/tokens/") + percentEncoded(*key.templateName)
                                           : QStringLiteral("/tokens");
    auto sending = sendForSession({"POST",
                                   sessionPath(key.sessionId, below),
                                   {},
                                   {{QStringLiteral("organization_id"), key.organizationId}}},
                                  key.sessionId);
    const std::optional<QJsonObject> answer = co_await sending;
    // A token of a session that is no longer the current one speaks for nobody.
    if (!answer || m_session.sessionId != key.sessionId)
        co_return std::nullopt;
    const QString jwt = readJwt(*answer);
    if (jwt.isEmpty()) {
        forget();
        co_return std::nullopt;
    }
    if (!isSendableToken(jwt))
        throw IdentityError("The identity service sent a session token that cannot be sent");
    if (activeOrganizationIdOrEmpty() == key.organizationId)
        m_sessionTokens.keep(std::move(key), jwt);
    co_return std::optional<QString>(jwt);
}

QCoro::Task<> IdentityServiceClient::signOut()
{
    if (!isConfigured())
        co_return;
    const QPointer<IdentityServiceClient> self(this);
    auto reading = m_tokens->current();
    const std::optional<QString> token = co_await reading;
    if (!self)
        closed();
    std::optional<QString> failure;
    if (token) {
        try {
            auto sending = send({"DELETE", QStringLiteral("/client/sessions")});
            co_await sending;
        } catch (const IdentityError &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!self)
            closed();
    }
    // Signed out here even when the service could not be told.
    forget();
    m_tokens->clear();
    if (failure)
        throw IdentityError(failure->toStdString());
}

QCoro::Task<> IdentityServiceClient::signInWithHostedPage()
{
    if (!isConfigured())
        throw IdentityError("No identity service is configured");
    const auto attempt = std::make_shared<SignInAttempt>();
    // An older page stays valid: the user may finish any of them.
    if (m_signIns.size() >= signInsKept)
        dropOldestSignInWaiting();
    m_signIns.push_back(attempt);
    auto finishing = finishSignIn(attempt);
    co_await finishing;
}

QCoro::Task<> IdentityServiceClient::finishSignIn(std::shared_ptr<SignInAttempt> attempt)
{
    const QPointer<IdentityServiceClient> self(this);
    const quint64 succeededBefore = m_signInsSucceeded;
    std::optional<QString> failure;
    try {
        auto opening = openHostedPage(attempt);
        co_await opening;
    } catch (const IdentityError &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure)
        attempt->fail(*failure);
    if (!attempt->hasEnded()) {
        auto ending = qCoro(attempt.get(), &SignInAttempt::ended);
        co_await ending;
    }
    if (!self)
        closed();
    if (attempt->callback()) {
        try {
            auto redeeming = redeem(*attempt->callback(), attempt->pkce().verifier);
            co_await redeeming;
        } catch (const IdentityError &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!self)
            closed();
    } else {
        failure = attempt->failure();
    }
    std::erase(m_signIns, attempt);
    if (!failure) {
        ++m_signInsSucceeded;
        supersedeSignInsWaiting();
        co_return;
    }
    if (attempt->wasSuperseded() || !m_signIns.empty() || m_signInsSucceeded != succeededBefore)
        throw SignInSuperseded(failure->toStdString());
    throw IdentityError(failure->toStdString());
}

void IdentityServiceClient::dropOldestSignInWaiting()
{
    const auto oldest = std::find_if(m_signIns.begin(), m_signIns.end(),
                                     [](const auto &attempt) { return !attempt->hasEnded(); });
    if (oldest == m_signIns.end())
        return;
    const std::shared_ptr<SignInAttempt> dropped = *oldest;
    m_signIns.erase(oldest);
    dropped->supersede();
}

void IdentityServiceClient::supersedeSignInsWaiting()
{
    // A copy: an attempt's task may resume, and leave the list, while it ends.
    const auto waiting = m_signIns;
    for (const auto &attempt : waiting)
        attempt->supersede();
}

QCoro::Task<> IdentityServiceClient::openHostedPage(std::shared_ptr<SignInAttempt> attempt)
{
    const Call hostedAuth{"POST",
                          QStringLiteral("/client/hosted_auth"),
                          {},
                          {{QStringLiteral("redirect_url"), m_setup.redirectUrl},
                           {QStringLiteral("code_challenge"), QString::fromLatin1(attempt->pkce().challenge)},
                           {QStringLiteral("state"), QString::fromLatin1(attempt->state())}}};
    std::optional<QJsonObject> answer;
    // A client token that the service signed out is refreshed once, as other native clients do.
    for (int tries = 1; !answer; ++tries) {
        try {
            auto sending = send(hostedAuth);
            answer = co_await sending;
        } catch (const ServiceRefusal &error) {
            if (tries > 1 || !error.isSignedOut())
                throw;
        }
        if (!answer) {
            auto refreshing = refreshClient();
            co_await refreshing;
        }
    }
    if (attempt->hasEnded())
        co_return;
    const QUrl page = readHostedPage(*answer);
    if (!isAllowedServiceUrl(page))
        throw IdentityError("The identity service named a sign-in page that is not safe to open");
    m_urls->open(page);
    expireAfter(m_clock, attempt);
}

QCoro::Task<> IdentityServiceClient::redeem(SignInCallback callback, QByteArray verifier)
{
    const Call redeeming{"POST",
                         QStringLiteral("/client"),
                         {},
                         {{QStringLiteral("_method"), QStringLiteral("GET")},
                          {QStringLiteral("rotating_token_nonce"), callback.rotatingTokenNonce},
                          {QStringLiteral("code_verifier"), QString::fromLatin1(verifier)}},
                         QLatin1StringView("response")};
    auto sending = send(redeeming);
    const QJsonObject answer = co_await sending;
    if (!readClient(answer.value(QLatin1StringView("response")))
             .activeSessionIds.contains(callback.createdSessionId))
        throw IdentityError("The sign-in ended without the session it created");

    auto touching = send({"POST", sessionPath(callback.createdSessionId, QStringLiteral("/touch"))});
    co_await touching;
    if (m_session.sessionId != callback.createdSessionId)
        throw IdentityError("The identity service did not make the new session current");
}

void IdentityServiceClient::handleCallback(const QUrl &url)
{
    if (m_signIns.empty())
        return;
    std::optional<SignInCallback> callback = readSignInCallback(url, m_setup.callbackScheme);
    const auto matching =
        std::find_if(m_signIns.cbegin(), m_signIns.cend(), [&callback](const auto &attempt) {
            return callback && !attempt->hasEnded() && callback->state.toLatin1() == attempt->state();
        });
    if (matching == m_signIns.cend()) {
        qCWarning(identityLog) << "Ignored a sign-in callback that belongs to no sign-in under way";
        return;
    }
    const std::shared_ptr<SignInAttempt> attempt = *matching;
    attempt->complete(std::move(*callback));
}

} // namespace korvane::platform
