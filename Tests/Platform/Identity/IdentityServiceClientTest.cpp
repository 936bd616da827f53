#include "Platform/Identity/IdentityServiceClient.h"

#include "Platform/Clock.h"
#include "Platform/Identity/ClientTokenStore.h"
#include "Platform/Linux/CallbackRelay.h"
#include "Platform/SettingsStore.h"
#include "Platform/UrlOpener.h"
#include "Support/Await.h"
#include "Support/FakeClock.h"
#include "Support/FakeIdentityService.h"
#include "Support/FakeSecretStore.h"
#include "Support/FakeSettingsStore.h"
#include "Support/StandInBrowser.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QVariant>

#include <gtest/gtest.h>
#include <utility>

using namespace korvane::platform;
using namespace korvane::testing;
using namespace std::chrono_literals;
using Organization = IdentityClient::Organization;

namespace {

const QString bundleId = QStringLiteral("com.korvane.KorvaneBar");
const QString keychainService = QStringLiteral("com.korvane.KorvaneBar.session");

const QList<FakeIdentityService::User> users = {
    {QStringLiteral("user_ada"),
     QStringLiteral("Ada"),
     {{QStringLiteral("org_shop"), QStringLiteral("Shop")},
      {QStringLiteral("org_blog"), QStringLiteral("Blog")}}},
    {QStringLiteral("user_bo"), QStringLiteral("Bo"), {}},
};

// Every message logged while it exists.
class LogRecorder
{
public:
    LogRecorder()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogRecorder::record);
    }
    ~LogRecorder()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    const QStringList &lines() const { return m_lines; }

private:
    static void record(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        s_current->m_lines.append(QString::fromLatin1(context.category) + QStringLiteral(": ") + message);
    }

    static inline LogRecorder *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

QJsonObject claims(const QString &jwt)
{
    return QJsonDocument::fromJson(
               QByteArray::fromBase64(jwt.section(u'.', 1, 1).toLatin1(), QByteArray::Base64UrlEncoding))
        .object();
}

// An unsigned session token whose claims are written out as given.
QByteArray jwtWithClaims(const QByteArray &claimsJson)
{
    const auto part = [](const QByteArray &json) {
        return json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return part(R"({"alg":"none"})") + '.' + part(claimsJson) + '.' + part("unsigned");
}

enum class SignInEnd { signedIn, quietly, failed };

// How a sign-in ended: quietly when another one signed in or is still there to tell.
QCoro::Task<SignInEnd> endOf(QCoro::Task<> signingIn)
{
    SignInEnd end = SignInEnd::signedIn;
    try {
        co_await signingIn;
    } catch (const SignInSuperseded &) {
        end = SignInEnd::quietly;
    } catch (...) {
        end = SignInEnd::failed;
    }
    co_return end;
}

const QString injection = QStringLiteral("abc\r\nX-Injected: yes");

class IdentityServiceClientTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        client.reset();
        secrets.drain();
        QStringList never = service.secrets();
        never << key << key.mid(8);
        for (const QString &line : logs.lines()) {
            for (const QString &secret : std::as_const(never))
                EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        }
    }

    // A new start of the application: a new client over the same settings and secrets.
    void start(const QString &publishableKey)
    {
        client.reset();
        client = std::make_unique<IdentityServiceClient>(&network, &secrets, &settings, &browser, &clock);
        client->configure(
            {publishableKey, bundleId + QStringLiteral("://callback"), bundleId, keychainService});
    }
    void start() { start(key); }

    std::shared_ptr<Outcome<void>> beginSignIn()
    {
        const qsizetype opened = browser.opened.size();
        auto signingIn = watch(client->signInWithHostedPage());
        EXPECT_TRUE(waitUntil([&] { return browser.opened.size() > opened || signingIn->finished; }));
        return signingIn;
    }

    void signIn(const QString &userId = QStringLiteral("user_ada"))
    {
        const auto signingIn = beginSignIn();
        client->handleCallback(browser.signIn(browser.opened.last(), userId));
        ASSERT_TRUE(waitUntil([&] { return signingIn->finished; }));
        ASSERT_TRUE(signingIn->succeeded());
    }

    template <typename T>
    Outcome<T> run(QCoro::Task<T> task)
    {
        return finish(std::move(task));
    }

    std::optional<QString> token(IdentityClient::TokenOptions options = {})
    {
        const auto outcome = run(client->sessionToken(options));
        EXPECT_TRUE(outcome.succeeded());
        return outcome.value.value_or(std::nullopt);
    }

    qsizetype requestsTo(const QString &path, const QByteArray &method = {}) const
    {
        const auto requests = service.http().requestsTo(path);
        return std::count_if(requests.cbegin(), requests.cend(), [&](const FakeService::Request &request) {
            return method.isEmpty() || request.method == method;
        });
    }
    qsizetype tokenRequests() const
    {
        return requestsTo(
            QStringLiteral("/v1/client/sessions/%1/tokens").arg(client->sessionId().value_or(QString())));
    }
    std::optional<QString> storedClientToken() const
    {
        return secrets.secret(keychainService, QStringLiteral("client"));
    }

    LogRecorder logs;
    FakeIdentityService service{users};
    QString key = service.publishableKey();
    FakeSettingsStore settings;
    FakeSecretStore secrets;
    StandInBrowser browser;
    FakeClock clock;
    QNetworkAccessManager network;
    std::unique_ptr<IdentityServiceClient> client;
};

TEST_F(IdentityServiceClientTest, signsInRestartsAndSignsOut)
{
    start();
    EXPECT_FALSE(client->sessionId());
    EXPECT_FALSE(client->hasUser());
    EXPECT_EQ(token(), std::nullopt);

    // The callback comes back the way the desktop brings it: through a second start of the application.
    const QTemporaryDir runtime;
    CallbackRelay running(runtime.filePath(QStringLiteral("relay")), clock);
    ASSERT_TRUE(running.listen());
    QObject::connect(&running, &CallbackRelay::received, client.get(),
                     &IdentityServiceClient::handleCallback);
    const auto signingIn = beginSignIn();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].scheme(), QStringLiteral("http"));
    const QUrl callback = browser.signIn(browser.opened[0], QStringLiteral("user_ada"));
    EXPECT_EQ(callback.scheme(), QStringLiteral("com.korvane.korvanebar"));
    const auto handing = watch(
        CallbackRelay::forwardToRunningInstance(runtime.filePath(QStringLiteral("relay")), callback, clock));
    ASSERT_TRUE(waitUntil([&] { return handing->finished; }));
    ASSERT_EQ(handing->value, CallbackRelay::HandOver::taken);
    ASSERT_TRUE(waitUntil([&] { return signingIn->finished; }));
    ASSERT_TRUE(signingIn->succeeded());

    const QStringList sessions = service.activeSessionIds();
    ASSERT_EQ(sessions.size(), 1);
    const QString sessionId = sessions[0];
    EXPECT_EQ(client->sessionId(), sessionId);
    EXPECT_TRUE(client->hasUser());
    EXPECT_EQ(client->activeOrganization(), std::nullopt);
    EXPECT_EQ(storedClientToken(), service.clientTokenOf(sessionId));

    const auto memberships = run(client->organizationMemberships(1, 100));
    ASSERT_TRUE(memberships.succeeded());
    const QList<Organization> expected = {{QStringLiteral("org_shop"), QStringLiteral("Shop")},
                                          {QStringLiteral("org_blog"), QStringLiteral("Blog")}};
    EXPECT_EQ(*memberships.value, expected);
    ASSERT_TRUE(run(client->setActiveOrganization(sessionId, QStringLiteral("org_blog"))).succeeded());
    EXPECT_EQ(client->activeOrganization(), expected[1]);
    const std::optional<QString> jwt = token();
    ASSERT_TRUE(jwt);
    EXPECT_EQ(claims(*jwt).value(QStringLiteral("sid")).toString(), sessionId);
    EXPECT_EQ(claims(*jwt).value(QStringLiteral("org_id")).toString(), QStringLiteral("org_blog"));

    // Every request speaks as a native client; the client token goes along once there is one.
    for (const FakeService::Request &request : service.http().requests()) {
        if (!request.path.startsWith(QStringLiteral("/v1/")))
            continue;
        EXPECT_TRUE(QUrlQuery(request.query).queryItemValue(QStringLiteral("_is_native")) ==
                    QStringLiteral("true"));
        EXPECT_FALSE(request.headers.contains("origin"));
        EXPECT_EQ(request.headers.contains("authorization"),
                  request.path != QStringLiteral("/v1/client/hosted_auth"))
            << request.path.toStdString();
    }

    const qsizetype hostedAuths = requestsTo(QStringLiteral("/v1/client/hosted_auth"));
    start();
    EXPECT_EQ(client->sessionId(), sessionId);
    EXPECT_EQ(client->activeOrganization(), expected[1]);
    const std::optional<QString> afterRestart = token();
    ASSERT_TRUE(afterRestart);
    EXPECT_EQ(claims(*afterRestart).value(QStringLiteral("org_id")).toString(), QStringLiteral("org_blog"));
    EXPECT_EQ(requestsTo(QStringLiteral("/v1/client/hosted_auth")), hostedAuths);

    ASSERT_TRUE(run(client->signOut()).succeeded());
    EXPECT_FALSE(client->sessionId());
    EXPECT_FALSE(client->activeOrganization());
    EXPECT_FALSE(storedClientToken());
    EXPECT_TRUE(settings.values.isEmpty());
    EXPECT_TRUE(service.activeSessionIds().isEmpty());
    EXPECT_EQ(requestsTo(QStringLiteral("/v1/client/sessions")), 1);

    start();
    EXPECT_FALSE(client->sessionId());
    EXPECT_EQ(token(), std::nullopt);
}

// A restart takes the remembered session back only with its client token: whatever the secret store
// does, nobody is signed in before it has answered. Only a store that says it holds nothing forgets
// the remembered session; one that cannot tell (absent, locked, refusing, failing, slow, or holding a
// token that cannot be sent) leaves it, and the token, for a later start, and a warning says why.
TEST_F(IdentityServiceClientTest, aRestartTakesTheSessionBackOnlyWithItsClientToken)
{
    using Answers = FakeSecretStore::Answers;
    const struct
    {
        const char *name;
        bool tokenKept;
        Answers answers;
        std::optional<QString> readFailure;
        bool sendable;
        bool restored;
        bool stillRemembered;
        const char *warning;
    } cases[] = {
        {"token kept, the store answers at once", true, Answers::atOnce, {}, true, true, true, nullptr},
        {"token kept, the store answers later", true, Answers::later, {}, true, true, true, nullptr},
        {"token lost", false, Answers::later, {}, true, false, false, nullptr},
        {"the store breaks its word", true, Answers::failing, {}, true, false, true, "broke off"},
        {"no Secret Service", true, Answers::later, QStringLiteral("no Secret Service"), true, false, true,
         "no Secret Service"},
        {"the keyring is locked", true, Answers::later,
         QStringLiteral("access denied, the keyring may be locked"), true, false, true, "locked"},
        {"the user refuses access", true, Answers::later, QStringLiteral("access refused by the user"), true,
         false, true, "refused"},
        {"the keyring fails", true, Answers::later, QStringLiteral("error 7: Unknown error"), true, false,
         true, "Unknown error"},
        {"the stored token cannot be sent", true, Answers::later, {}, false, false, true, "cannot be sent"},
        {"the store never answers", true, Answers::held, {}, true, false, true, "no answer within 30"},
    };
    start();
    signIn();
    const std::optional<QString> sessionId = client->sessionId();
    const QString clientToken = storedClientToken().value_or(QString());
    const auto remembered = settings.values;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        client.reset();
        secrets.setAnswers(Answers::atOnce);
        secrets.readFailure.reset();
        settings.values = remembered;
        const QString kept = c.sendable ? clientToken : injection;
        if (c.tokenKept)
            ASSERT_TRUE(run(secrets.write(keychainService, QStringLiteral("client"), kept)).succeeded());
        else
            ASSERT_TRUE(run(secrets.remove(keychainService, QStringLiteral("client"))).succeeded());
        const qsizetype requests = service.http().requests().size();
        const qsizetype lines = logs.lines().size();

        secrets.setAnswers(c.answers);
        secrets.readFailure = c.readFailure;
        start();
        const auto restoring = watch(client->whenRestored());
        const auto asking = watch(client->sessionToken({}));
        if (c.answers == Answers::later || c.answers == Answers::held) {
            EXPECT_FALSE(client->sessionId());
            EXPECT_FALSE(restoring->finished);
        }
        if (c.answers == Answers::held) {
            clock.advance(ClientTokenStore::readBound - 1ms);
            QCoreApplication::processEvents();
            EXPECT_FALSE(restoring->finished);
            clock.advance(1ms);
        }
        ASSERT_TRUE(waitUntil([&] { return restoring->finished && asking->finished; }));
        EXPECT_EQ(client->sessionId(), c.restored ? sessionId : std::nullopt);
        EXPECT_EQ(settings.values.contains(QStringLiteral("identity.sessionId")), c.stillRemembered);
        ASSERT_TRUE(asking->succeeded());
        EXPECT_EQ(asking->value->has_value(), c.restored);
        // Nobody restored, nothing asked of the service.
        if (!c.restored) {
            EXPECT_EQ(service.http().requests().size(), requests);
        }
        // The keyring keeps what it held.
        secrets.setAnswers(Answers::atOnce);
        EXPECT_EQ(storedClientToken(), c.tokenKept ? std::optional(kept) : std::nullopt);
        const QStringList warnings = logs.lines().mid(lines);
        if (c.warning) {
            ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
            EXPECT_TRUE(warnings[0].contains(QString::fromLatin1(c.warning))) << warnings[0].toStdString();
        } else {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
        }

        // A later start with a keyring that answers, and the token it kept, is signed in again.
        if (c.stillRemembered && c.sendable) {
            secrets.readFailure.reset();
            start();
            ASSERT_TRUE(run(client->whenRestored()).succeeded());
            EXPECT_EQ(client->sessionId(), sessionId);
        }
    }
    for (const FakeService::Request &request : service.http().requests())
        EXPECT_FALSE(request.headers.contains("x-injected"));
}

// After a read that could not tell what the keyring holds, the keyring is left alone until this run
// signs in: a sign-in that was begun and given up must not put a token of a new client in place of the
// one that a later start needs.
TEST_F(IdentityServiceClientTest, aKeyringThatCouldNotBeReadIsLeftAloneUntilASignIn)
{
    start();
    signIn();
    const std::optional<QString> remembered = storedClientToken();
    const auto rememberedSettings = settings.values;
    secrets.readFailure = QStringLiteral("access denied, the keyring may be locked");
    start();
    ASSERT_TRUE(run(client->whenRestored()).succeeded());
    ASSERT_FALSE(client->sessionId());
    secrets.readFailure.reset();

    const auto givenUp = beginSignIn();
    clock.advance(IdentityServiceClient::signInTimeout);
    ASSERT_TRUE(waitUntil([&] { return givenUp->finished; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(storedClientToken(), remembered);
    EXPECT_EQ(settings.values, rememberedSettings);

    signIn(QStringLiteral("user_bo"));
    ASSERT_TRUE(waitUntil([&] { return storedClientToken() != remembered; }));
    EXPECT_EQ(storedClientToken(), service.clientTokenOf(*client->sessionId()));
    const std::optional<QString> signedInNow = client->sessionId();
    start();
    ASSERT_TRUE(run(client->whenRestored()).succeeded());
    EXPECT_EQ(client->sessionId(), signedInNow);
}

TEST_F(IdentityServiceClientTest, ignoresCallbacksThatDoNotBelongToTheSignIn)
{
    start();
    const auto signingIn = beginSignIn();
    const QUrl callback = browser.signIn(browser.opened.last(), QStringLiteral("user_ada"));
    const QUrlQuery items(callback);
    const auto variant = [&](const QList<std::pair<QString, QString>> &replaced) {
        QUrl changed = callback;
        QUrlQuery query;
        for (const auto &[name, value] : replaced)
            query.addQueryItem(name, value);
        changed.setQuery(query);
        return changed;
    };
    const QString state = items.queryItemValue(QStringLiteral("state"));
    const QString nonce = items.queryItemValue(QStringLiteral("rotating_token_nonce"));
    const QString session = items.queryItemValue(QStringLiteral("created_session_id"));
    const auto s = QStringLiteral("state");
    const auto n = QStringLiteral("rotating_token_nonce");
    const auto c = QStringLiteral("created_session_id");
    const QList<QUrl> ignored = {
        variant({{s, state + u'x'}, {n, nonce}, {c, session}}),
        variant({{s, state}, {s, state}, {n, nonce}, {c, session}}),
        variant({{s, state}, {c, session}}),
        variant({{s, state}, {n, nonce}, {n, nonce}, {c, session}}),
        variant({{n, nonce}, {c, session}}),
        QUrl(callback.toString().replace(QStringLiteral("com.korvane.korvanebar"), QStringLiteral("other"))),
    };
    for (const QUrl &url : ignored) {
        client->handleCallback(url);
        QCoreApplication::processEvents();
        EXPECT_FALSE(signingIn->finished) << url.toString().toStdString();
    }
    EXPECT_EQ(requestsTo(QStringLiteral("/v1/client")), 0);

    client->handleCallback(callback);
    ASSERT_TRUE(waitUntil([&] { return signingIn->finished; }));
    EXPECT_TRUE(signingIn->succeeded());

    // The same callback once more: no sign-in waits for it.
    const qsizetype redeems = requestsTo(QStringLiteral("/v1/client"));
    client->handleCallback(callback);
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsTo(QStringLiteral("/v1/client")), redeems);
}

TEST_F(IdentityServiceClientTest, aFailedRedeemEndsTheSignIn)
{
    start();
    service.http().answer("POST", QStringLiteral("/v1/client"),
                          FakeIdentityService::error(422, QStringLiteral("verification_failed")));
    const auto signingIn = beginSignIn();
    client->handleCallback(browser.signIn(browser.opened.last(), QStringLiteral("user_ada")));
    ASSERT_TRUE(waitUntil([&] { return signingIn->finished; }));
    EXPECT_TRUE(signingIn->otherError);
    EXPECT_FALSE(client->sessionId());
}

// Each click on Sign in opens a page of its own, and a browser keeps every one of them: whichever the
// user finishes signs in, and the others end quietly.
TEST_F(IdentityServiceClientTest, everySignInUnderWayKeepsItsOwnPage)
{
    const struct
    {
        int started;
        int finished;
    } cases[] = {{2, 0}, {2, 1}, {3, 0}, {3, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.finished + 1 << " of " << c.started);
        start();
        QList<std::shared_ptr<Outcome<SignInEnd>>> signIns;
        QList<QUrl> pages;
        for (int i = 0; i < c.started; ++i) {
            const qsizetype opened = browser.opened.size();
            signIns.append(watch(endOf(client->signInWithHostedPage())));
            ASSERT_TRUE(waitUntil([&] { return browser.opened.size() > opened; }));
            pages.append(browser.opened.last());
        }
        QCoreApplication::processEvents();
        for (const auto &signIn : std::as_const(signIns))
            EXPECT_FALSE(signIn->finished);

        client->handleCallback(browser.signIn(pages[c.finished], QStringLiteral("user_ada")));
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(signIns.cbegin(), signIns.cend(), [](const auto &s) { return s->finished; });
        }));
        for (int i = 0; i < c.started; ++i)
            EXPECT_EQ(signIns[i]->value, i == c.finished ? SignInEnd::signedIn : SignInEnd::quietly) << i;
        EXPECT_TRUE(client->sessionId());
        EXPECT_EQ(service.activeSessionIds().size(), 1);

        // The other pages' returns now belong to nothing.
        const qsizetype redeems = requestsTo(QStringLiteral("/v1/client"), "POST");
        for (int i = 0; i < c.started; ++i) {
            if (i != c.finished)
                client->handleCallback(browser.signIn(pages[i], QStringLiteral("user_bo")));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(requestsTo(QStringLiteral("/v1/client"), "POST"), redeems);
        ASSERT_TRUE(run(client->signOut()).succeeded());
    }
}

// A sign-in that fails while another one is still under way is no failure: the last one tells.
TEST_F(IdentityServiceClientTest, onlyTheLastSignInUnderWayToFailSaysSo)
{
    start();
    const auto first = watch(endOf(client->signInWithHostedPage()));
    ASSERT_TRUE(waitUntil([&] { return browser.opened.size() == 1; }));
    clock.advance(IdentityServiceClient::signInTimeout / 2);
    const auto second = watch(endOf(client->signInWithHostedPage()));
    ASSERT_TRUE(waitUntil([&] { return browser.opened.size() == 2; }));
    // A third whose page cannot be opened.
    service.http().answerOnce("POST", QStringLiteral("/v1/client/hosted_auth"),
                              FakeIdentityService::error(500, QStringLiteral("internal_error")));
    const auto third = watch(endOf(client->signInWithHostedPage()));
    ASSERT_TRUE(waitUntil([&] { return third->finished; }));
    EXPECT_EQ(third->value, SignInEnd::quietly);

    clock.advance(IdentityServiceClient::signInTimeout / 2);
    ASSERT_TRUE(waitUntil([&] { return first->finished; }));
    EXPECT_EQ(first->value, SignInEnd::quietly);
    EXPECT_FALSE(second->finished);

    clock.advance(IdentityServiceClient::signInTimeout / 2);
    ASSERT_TRUE(waitUntil([&] { return second->finished; }));
    EXPECT_EQ(second->value, SignInEnd::failed);
    EXPECT_FALSE(client->sessionId());
}

// Pages are kept up to a bound; beyond it a new sign-in ends the oldest one quietly.
TEST_F(IdentityServiceClientTest, keepsTheNewestSignInsUnderWay)
{
    start();
    QList<std::shared_ptr<Outcome<SignInEnd>>> signIns;
    for (std::size_t i = 0; i <= IdentityServiceClient::signInsKept; ++i) {
        signIns.append(watch(endOf(client->signInWithHostedPage())));
        ASSERT_TRUE(waitUntil([&] { return browser.opened.size() == qsizetype(i + 1); }));
    }
    ASSERT_TRUE(waitUntil([&] { return signIns[0]->finished; }));
    EXPECT_EQ(signIns[0]->value, SignInEnd::quietly);
    client->handleCallback(browser.signIn(browser.opened[0], QStringLiteral("user_ada")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(client->sessionId());

    client->handleCallback(browser.signIn(browser.opened[1], QStringLiteral("user_ada")));
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(signIns.cbegin(), signIns.cend(), [](const auto &s) { return s->finished; });
    }));
    EXPECT_EQ(signIns[1]->value, SignInEnd::signedIn);
    for (qsizetype i = 2; i < signIns.size(); ++i)
        EXPECT_EQ(signIns[i]->value, SignInEnd::quietly) << i;
}

TEST_F(IdentityServiceClientTest, aSignInWithoutCallbackEndsAfterTenMinutes)
{
    start();
    const auto signingIn = beginSignIn();
    clock.advance(IdentityServiceClient::signInTimeout - 1ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(signingIn->finished);
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return signingIn->finished; }));
    EXPECT_TRUE(signingIn->otherError);
}

TEST_F(IdentityServiceClientTest, refusesAHostedPageThatIsNotSafeToOpen)
{
    start();
    for (const char *page :
         {"http://accounts.example.com/sign-in", "https://user:pw@accounts.example.com/sign-in",
          "file:///etc/passwd", "javascript:alert(1)"}) {
        const QJsonObject answer{{QStringLiteral("response"),
                                  QJsonObject{{QStringLiteral("object"), QStringLiteral("hosted_auth")},
                                              {QStringLiteral("url"), QString::fromLatin1(page)}}}};
        service.http().answer("POST", QStringLiteral("/v1/client/hosted_auth"),
                              {200, QJsonDocument(answer).toJson(QJsonDocument::Compact)});
        const auto signingIn = run(client->signInWithHostedPage());
        EXPECT_TRUE(signingIn.otherError) << page;
    }
    EXPECT_TRUE(browser.opened.isEmpty());
}

TEST_F(IdentityServiceClientTest, callsAtOnceShareOneTokenRequest)
{
    start();
    signIn();
    const auto first = watch(client->sessionToken({}));
    const auto second = watch(client->sessionToken({}));
    ASSERT_TRUE(waitUntil([&] { return first->finished && second->finished; }));
    ASSERT_TRUE(first->succeeded() && second->succeeded());
    ASSERT_TRUE(first->value->has_value());
    EXPECT_EQ(*second->value, *first->value);
    EXPECT_EQ(tokenRequests(), 1);

    // The answer is kept for later callers, and a failure reaches every caller that shared it.
    EXPECT_EQ(token(), *first->value);
    EXPECT_EQ(tokenRequests(), 1);
    service.http().answer("POST", FakeIdentityService::tokensPath(*client->sessionId()),
                          FakeIdentityService::error(500, QStringLiteral("internal_error")));
    const auto refused = watch(client->sessionToken({std::nullopt, 10, true}));
    const auto refusedToo = watch(client->sessionToken({std::nullopt, 10, true}));
    ASSERT_TRUE(waitUntil([&] { return refused->finished && refusedToo->finished; }));
    EXPECT_TRUE(refused->otherError && refusedToo->otherError);
    EXPECT_EQ(tokenRequests(), 2);
}

TEST_F(IdentityServiceClientTest, reusesATokenOnlyWellBeforeItExpires)
{
    struct Case
    {
        std::chrono::seconds lifetime;
        bool reused;
    };
    start();
    signIn();
    for (const Case c : {Case{60s, true}, Case{5s, false}}) {
        service.setTokenLifetime(c.lifetime);
        const auto first = token(IdentityClient::TokenOptions{std::nullopt, 10, true});
        const qsizetype requests = tokenRequests();
        const auto second = token();
        EXPECT_EQ(second == first, c.reused) << c.lifetime.count();
        EXPECT_EQ(tokenRequests(), requests + (c.reused ? 0 : 1)) << c.lifetime.count();
    }
}

// A token whose expiry is no sane time counts as expiring already: it serves the call that asked for
// it and is never reused, and reading its expiry must not overflow.
TEST_F(IdentityServiceClientTest, reusesOnlyATokenWithASaneExpiry)
{
    const struct
    {
        const char *exp;
        bool reused;
    } cases[] = {
        {"4102444800", true}, // 2100-01-01
        {"1e300", false},
        {"-9223372036854775808", false},
        {"9223372036854775807", false},
        {"-1e300", false},
        {"\"soon\"", false},
    };
    start();
    signIn();
    const QString tokens = FakeIdentityService::tokensPath(*client->sessionId());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.exp);
        const QByteArray jwt = jwtWithClaims(QByteArray(R"({"sid":"s","exp":)") + c.exp + '}');
        service.http().answer("POST", tokens, {200, R"({"object":"token","jwt":")" + jwt + R"("})"});
        EXPECT_EQ(token({std::nullopt, 10, true}), QString::fromLatin1(jwt));
        const qsizetype requests = tokenRequests();
        EXPECT_EQ(token(), QString::fromLatin1(jwt));
        EXPECT_EQ(tokenRequests(), requests + (c.reused ? 0 : 1));
    }
}

// The token endpoint answers the token bare or wrapped beside the client; a null client says only
// that the client must be read again before anything is concluded.
TEST_F(IdentityServiceClientTest, takesEveryFormOfTokenAnswer)
{
    using Form = FakeIdentityService::TokenAnswer;
    const struct
    {
        const char *name;
        Form form;
        qsizetype clientReads;
    } cases[] = {
        {"bare", Form::bare, 0},
        {"wrapped", Form::wrapped, 0},
        {"wrapped with a null client", Form::wrappedWithNullClient, 1},
    };
    start();
    signIn();
    const QString sessionId = *client->sessionId();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        service.setTokenAnswer(c.form);
        const qsizetype clientReads = requestsTo(QStringLiteral("/v1/client"), "GET");
        const std::optional<QString> jwt = token({std::nullopt, 10, true});
        ASSERT_TRUE(jwt);
        EXPECT_EQ(claims(*jwt).value(QStringLiteral("sid")).toString(), sessionId);
        EXPECT_EQ(client->sessionId(), sessionId);
        EXPECT_EQ(requestsTo(QStringLiteral("/v1/client"), "GET"), clientReads + c.clientReads);
    }

    // A null client whose fresh read shows the session gone: no token, and nobody signed in.
    service.setTokenAnswer(Form::wrappedWithNullClient);
    service.http().answerOnce("GET", QStringLiteral("/v1/client"), {200, R"({"response":null})"});
    EXPECT_EQ(token({std::nullopt, 10, true}), std::nullopt);
    EXPECT_FALSE(client->sessionId());
}

// A hosted sign-in that the service answers with "signed_out" reads the client once and tries again,
// once.
TEST_F(IdentityServiceClientTest, aSignedOutHostedSignInRefreshesTheClientOnce)
{
    const struct
    {
        int refusals;
        bool signsIn;
    } cases[] = {{1, true}, {2, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusals);
        start();
        const qsizetype hostedAuths = requestsTo(QStringLiteral("/v1/client/hosted_auth"));
        const qsizetype clientReads = requestsTo(QStringLiteral("/v1/client"), "GET");
        for (int i = 0; i < c.refusals; ++i) {
            service.http().answerOnce("POST", QStringLiteral("/v1/client/hosted_auth"),
                                      FakeIdentityService::error(401, QStringLiteral("signed_out")));
        }
        const auto signingIn = beginSignIn();
        if (c.signsIn) {
            client->handleCallback(browser.signIn(browser.opened.last(), QStringLiteral("user_ada")));
            ASSERT_TRUE(waitUntil([&] { return signingIn->finished; }));
            EXPECT_TRUE(signingIn->succeeded());
        } else {
            ASSERT_TRUE(waitUntil([&] { return signingIn->finished; }));
            EXPECT_TRUE(signingIn->otherError);
        }
        EXPECT_EQ(requestsTo(QStringLiteral("/v1/client/hosted_auth")), hostedAuths + 2);
        EXPECT_EQ(requestsTo(QStringLiteral("/v1/client"), "GET"), clientReads + 1);
    }
}

// Sign-out leaves nobody signed in, here and after a restart, even when the service cannot be told
// or there was no client token to tell it with.
TEST_F(IdentityServiceClientTest, signOutForgetsTheSessionWhatever)
{
    const struct
    {
        const char *name;
        bool serviceReachable;
        bool hasClientToken;
        qsizetype deletes;
    } cases[] = {
        {"service reachable", true, true, 1},
        {"service unreachable", false, true, 1},
        {"no client token", true, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        signIn();
        const QString sessions = QStringLiteral("/v1/client/sessions");
        const qsizetype deletes = requestsTo(sessions, "DELETE");
        if (!c.serviceReachable)
            service.http().answerOnce("DELETE", sessions,
                                      {200, {}, {}, 0ms, false, FakeService::Fault::resetAfterHeaders});
        if (!c.hasClientToken) {
            // The service drops the client token along with an answer.
            service.http().answerOnce(
                "GET", QStringLiteral("/v1/me/organization_memberships"),
                {200, R"({"response":{"data":[],"total_count":0}})", {{"Authorization", "Bearer"}}});
            ASSERT_TRUE(run(client->organizationMemberships(1, 100)).succeeded());
            ASSERT_TRUE(client->sessionId());
        }

        const auto signingOut = run(client->signOut());
        EXPECT_EQ(signingOut.succeeded(), c.serviceReachable);
        EXPECT_FALSE(client->sessionId());
        EXPECT_FALSE(storedClientToken());
        EXPECT_TRUE(settings.values.isEmpty());
        EXPECT_EQ(requestsTo(sessions, "DELETE"), deletes + c.deletes);
        start();
        ASSERT_TRUE(run(client->whenRestored()).succeeded());
        EXPECT_FALSE(client->sessionId());
    }
}

// A token that would break the header it goes into is refused where it comes in: a session token is
// a failed token request, a client token handed over with an answer fails that call and is not kept.
TEST_F(IdentityServiceClientTest, refusesTokensThatCannotBeSent)
{
    const QByteArray bad[] = {"abc\r\nX-Injected: yes", "abc\nX-Injected: yes", "abc\x01", "abc\x7f",
                              "\xc3\x84rzte"};
    start();
    signIn();
    const QString sessionId = *client->sessionId();
    const std::optional<QString> clientToken = storedClientToken();
    const QString tokens = FakeIdentityService::tokensPath(sessionId);
    const QString memberships = QStringLiteral("/v1/me/organization_memberships");
    for (const QByteArray &token : bad) {
        SCOPED_TRACE(token.toStdString());
        const QJsonObject jwt{{QStringLiteral("object"), QStringLiteral("token")},
                              {QStringLiteral("jwt"), QString::fromUtf8(token)}};
        service.http().answerOnce("POST", tokens, {200, QJsonDocument(jwt).toJson(QJsonDocument::Compact)});
        EXPECT_TRUE(run(client->sessionToken({std::nullopt, 10, true})).otherError);
        EXPECT_EQ(client->sessionId(), sessionId);

        // CR LF cannot travel in a header of an answer; what can is refused all the same.
        if (!token.contains('\n')) {
            service.http().answerOnce(
                "GET", memberships,
                {200, R"({"response":{"data":[],"total_count":0}})", {{"Authorization", token}}});
            EXPECT_TRUE(run(client->organizationMemberships(1, 100)).otherError);
            EXPECT_EQ(client->sessionId(), sessionId);
        }
    }
    // Nothing of it was kept or sent.
    ASSERT_TRUE(run(client->organizationMemberships(1, 100)).succeeded());
    const auto sent = service.http().requests();
    EXPECT_EQ(sent.constLast().headers.value("authorization"), clientToken.value_or(QString()).toUtf8());
    EXPECT_EQ(storedClientToken(), clientToken);
    for (const FakeService::Request &request : sent)
        EXPECT_FALSE(request.headers.contains("x-injected")) << request.path.toStdString();
}

TEST_F(IdentityServiceClientTest, anOrganizationChangeDropsTheCachedToken)
{
    start();
    signIn();
    const QString sessionId = *client->sessionId();
    ASSERT_TRUE(run(client->setActiveOrganization(sessionId, QStringLiteral("org_shop"))).succeeded());
    const auto shop = token();
    ASSERT_TRUE(run(client->setActiveOrganization(sessionId, QStringLiteral("org_blog"))).succeeded());
    const auto blog = token();
    ASSERT_TRUE(shop && blog);
    EXPECT_EQ(claims(*blog).value(QStringLiteral("org_id")).toString(), QStringLiteral("org_blog"));
    EXPECT_EQ(tokenRequests(), 2);
}

TEST_F(IdentityServiceClientTest, anEmptyTokenMeansSignedOut)
{
    start();
    signIn();
    service.http().answer("POST", QStringLiteral("/v1/client/sessions/%1/tokens").arg(*client->sessionId()),
                          {200, R"({"object":"token","jwt":""})"});
    EXPECT_EQ(token(), std::nullopt);
    EXPECT_FALSE(client->sessionId());
}

TEST_F(IdentityServiceClientTest, anEndedSessionIsLearnedFromOneLookAtTheClient)
{
    start();
    signIn();
    service.endSession(*client->sessionId());
    EXPECT_EQ(token(), std::nullopt);
    EXPECT_FALSE(client->sessionId());
    EXPECT_TRUE(settings.values.isEmpty());
    EXPECT_EQ(requestsTo(QStringLiteral("/v1/client"), "GET"), 1);

    EXPECT_TRUE(run(client->organizationMemberships(1, 100)).otherError);
}

TEST_F(IdentityServiceClientTest, aRefusalForASessionTheServiceStillListsIsAnError)
{
    start();
    signIn();
    const QString tokens = QStringLiteral("/v1/client/sessions/%1/tokens").arg(*client->sessionId());
    service.http().answer("POST", tokens, FakeIdentityService::error(401, QStringLiteral("signed_out")));
    EXPECT_TRUE(run(client->sessionToken({})).otherError);
    EXPECT_TRUE(client->sessionId());

    service.http().answer("POST", tokens, FakeIdentityService::error(500, QStringLiteral("internal_error")));
    EXPECT_TRUE(run(client->sessionToken({})).otherError);
    EXPECT_TRUE(client->sessionId());
}

// The client token is a long-lived secret: a redirect to another origin is refused before anything
// reaches it, and the call fails without ending the session.
TEST_F(IdentityServiceClientTest, aRedirectElsewhereCarriesNoClientToken)
{
    start();
    signIn();
    FakeService elsewhere;
    elsewhere.setFallback([](const FakeService::Request &) { return FakeService::Answer{200, "{}"}; });
    const QString tokens = QStringLiteral("/v1/client/sessions/%1/tokens").arg(*client->sessionId());
    service.http().answer("POST", tokens, {307, {}, {{"Location", elsewhere.url(tokens).toEncoded()}}});

    EXPECT_TRUE(run(client->sessionToken({})).otherError);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    EXPECT_TRUE(client->sessionId());
}

TEST_F(IdentityServiceClientTest, aKeyThatDoesNotParseLeavesEveryoneSignedOut)
{
    start();
    signIn();
    const qsizetype requests = service.http().requests().size();
    const qsizetype lines = logs.lines().size();
    key = QStringLiteral("pk_test_") + QString::fromLatin1(QByteArray("127.0.0.1:1$$").toBase64());

    start(key);
    EXPECT_EQ(logs.lines().size(), lines + 1);
    EXPECT_FALSE(client->sessionId());
    EXPECT_FALSE(client->activeOrganization());
    EXPECT_EQ(token(), std::nullopt);
    EXPECT_TRUE(run(client->organizationMemberships(1, 100)).otherError);
    EXPECT_TRUE(run(client->signInWithHostedPage()).otherError);
    EXPECT_TRUE(run(client->signOut()).succeeded());
    EXPECT_EQ(service.http().requests().size(), requests);
    EXPECT_TRUE(storedClientToken());
}

} // namespace

#include "IdentityServiceClientTest.moc"
