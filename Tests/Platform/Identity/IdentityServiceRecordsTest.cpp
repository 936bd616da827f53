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

} // namespace
