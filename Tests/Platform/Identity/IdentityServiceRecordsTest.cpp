#include "Platform/Identity/IdentityServiceRecords.h"

#include "Support/Answers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace korvane::platform;
using korvane::testing::storedAnswer;

namespace {

// The stored answers of the identity service seed the fuzzer: each must read as the client reads it.
TEST(IdentityServiceRecordsTest, readsEveryStoredAnswerAsTheClientDoes)
{
    const auto body = [](const char16_t *name) {
        return QJsonDocument::fromJson(storedAnswer(name)).object();
    };
    const std::pair<const char *, std::function<bool()>> answers[] = {
        {"client as the response",
         [&] { return !readClient(body(u"identity/client").value(u"response")).activeSessionIds.isEmpty(); }},
        {"client beside it",
         [&] { return !readClient(body(u"identity/client").value(u"client")).activeSessionIds.isEmpty(); }},
        {"memberships", [&] { return readMemberships(body(u"identity/memberships")).size() == 2; }},
        {"session token", [&] { return tokenExpiry(readJwt(body(u"identity/token"))).has_value(); }},
        {"hosted sign-in", [&] { return readHostedPage(body(u"identity/hosted-auth")).isValid(); }},
        {"errors", [] { return errorCodes(storedAnswer(u"identity/errors")).size() == 2; }},
    };
    for (const auto &[what, reads] : answers) {
        try {
            EXPECT_TRUE(reads()) << what;
        } catch (const IdentityError &error) {
            ADD_FAILURE() << what << ": " << error.what();
        }
    }
}

// The readers share the core's typed JSON readers, yet their callers (the client, the fuzzer) catch
// IdentityError only: every refusal must come as one.
TEST(IdentityServiceRecordsTest, refusesEveryUnknownShapeWithAnIdentityError)
{
    const auto json = [](const char *text) { return QJsonDocument::fromJson(text).object(); };
    const std::pair<const char *, std::function<void()>> refusals[] = {
        {"client not an object", [] { readClient(QJsonValue(1)); }},
        {"sessions missing", [&] { readClient(json(R"({"last_active_session_id": null})")); }},
        {"session id a number",
         [&] { readClient(json(R"({"sessions": [{"id": 7, "status": "active"}]})")); }},
        {"last active session not text",
         [&] { readClient(json(R"({"sessions": [], "last_active_session_id": 1})")); }},
        {"memberships without a page", [&] { readMemberships(json(R"({"response": []})")); }},
        {"membership without an organization",
         [&] { readMemberships(json(R"({"response": {"data": [{"id": "m"}]}})")); }},
        {"token without a jwt", [&] { readJwt(json(R"({"object": "token"})")); }},
        {"token of another kind", [&] { readJwt(json(R"({"object": "client", "jwt": "a.b.c"})")); }},
        {"hosted page without a url", [&] { readHostedPage(json(R"({"response": {}})")); }},
    };
    for (const auto &[what, read] : refusals) {
        try {
            read();
            ADD_FAILURE() << what << ": read";
        } catch (const IdentityError &) {
        } catch (...) {
            ADD_FAILURE() << what << ": refused with something other than an IdentityError";
        }
    }
}

} // namespace
