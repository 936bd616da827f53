#include "KorvaneCore/Links.h"

#include "KorvaneCore/API/Records.h"

#include <gtest/gtest.h>
#include <string>

using namespace korvane;

namespace {

QUrl url(const char *text)
{
    return QUrl(QString::fromUtf8(text));
}

std::string encoded(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded).toStdString();
}

Outage outageWithId(const char *id)
{
    Outage outage;
    outage.id = QString::fromUtf8(id);
    return outage;
}

PushData payload(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    PushData data;
    for (const auto &[key, value] : entries)
        data.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    return data;
}

} // namespace

TEST(Links, productionIsTheServicesWebApp)
{
    EXPECT_EQ(encoded(AppLinks::production()), "https://app.korvane.com");
}

TEST(Links, pathsJoinTheBaseWithExactlyOneSlash)
{
    struct Case
    {
        const char *frontend;
        const char *organizationId;
        const char *overview;
    };
    const Case cases[] = {
        {"https://example.test", "X", "https://example.test/app/o/X/monitors"},
        {"https://example.test/", "X", "https://example.test/app/o/X/monitors"},
        {"https://example.test/base", "X", "https://example.test/base/app/o/X/monitors"},
        {"https://example.test/base/", "X", "https://example.test/base/app/o/X/monitors"},
        {"http://localhost:8080/web%20app", "X", "http://localhost:8080/web%20app/app/o/X/monitors"},
        {"https://example.test", "org 1", "https://example.test/app/o/org%201/monitors"},
        {"https://example.test", "50%?#", "https://example.test/app/o/50%25%3F%23/monitors"},
        {"https://example.test", "Bär", "https://example.test/app/o/B%C3%A4r/monitors"},
    };
    for (const Case &c : cases) {
        const AppLinks links(url(c.frontend), QString::fromUtf8(c.organizationId));
        EXPECT_EQ(encoded(links.overview()), c.overview) << c.frontend << " " << c.organizationId;
    }
}

TEST(Links, outagePageIsNamedByTheOutageId)
{
    const AppLinks links(url("https://example.test/base/"), QStringLiteral("X"));
    const std::pair<const char *, const char *> cases[] = {
        {"o1", "https://example.test/base/app/o/X/outages/o1"},
        {"o 1", "https://example.test/base/app/o/X/outages/o%201"},
        {"a/b", "https://example.test/base/app/o/X/outages/a/b"},
    };
    for (const auto &[id, expected] : cases)
        EXPECT_EQ(encoded(links.outage(outageWithId(id))), expected) << id;
}

TEST(Links, withoutAnOrganizationEveryLinkIsTheBase)
{
    for (const char *frontend : {"https://example.test", "https://example.test/base/"}) {
        const AppLinks links(url(frontend), std::nullopt);
        EXPECT_EQ(encoded(links.overview()), frontend);
        EXPECT_EQ(encoded(links.outage(outageWithId("o1"))), frontend);
    }
}

// Every payload names organization B, so the active organization must play no part.
TEST(Links, pushLeadsToThePageOfThePayloadsOrganization)
{
    struct Case
    {
        const char *what;
        PushData data;
        std::optional<std::string> expected;
    };
    const std::string b = "https://example.test/app/o/B/";
    const Case cases[] = {
        {"empty payload", {}, std::nullopt},
        {"no org_id", payload({{"outage_id", "o1"}, {"object_id", "7"}, {"object_type", "monitor"}}),
         std::nullopt},
        {"empty org_id", payload({{"org_id", ""}, {"outage_id", "o1"}}), std::nullopt},
        {"org_id only", payload({{"org_id", "B"}}), b + "monitors"},
        {"outage wins over object",
         payload({{"org_id", "B"}, {"outage_id", "o1"}, {"object_id", "7"}, {"object_type", "monitor"}}),
         b + "outages/o1"},
        {"outage id with a space", payload({{"org_id", "B"}, {"outage_id", "o 1"}}), b + "outages/o%201"},
        {"empty outage_id leaves it to the object",
         payload({{"org_id", "B"}, {"outage_id", ""}, {"object_id", "7"}, {"object_type", "scheduled_task"}}),
         b + "scheduled-tasks/7"},
        {"monitor", payload({{"org_id", "B"}, {"object_id", "7"}, {"object_type", "monitor"}}),
         b + "monitors/7"},
        {"log alert", payload({{"org_id", "B"}, {"object_id", "7"}, {"object_type", "log_alert"}}),
         b + "monitors"},
        {"capitalised type", payload({{"org_id", "B"}, {"object_id", "7"}, {"object_type", "Monitor"}}),
         b + "monitors"},
        {"hyphenated type", payload({{"org_id", "B"}, {"object_id", "7"}, {"object_type", "scheduled-task"}}),
         b + "monitors"},
        {"object without type", payload({{"org_id", "B"}, {"object_id", "7"}}), b + "monitors"},
        {"empty object_id", payload({{"org_id", "B"}, {"object_id", ""}, {"object_type", "monitor"}}),
         b + "monitors"},
    };
    const AppLinks activeA(url("https://example.test"), QStringLiteral("A"));
    const AppLinks noneActive(url("https://example.test"), std::nullopt);
    for (const AppLinks &links : {activeA, noneActive}) {
        for (const Case &c : cases) {
            const std::optional<QUrl> page = links.push(c.data);
            EXPECT_EQ(page ? std::optional(encoded(*page)) : std::nullopt, c.expected) << c.what;
        }
    }
}

TEST(Links, onlyRecoveredAcknowledgedAndTestAreQuiet)
{
    for (const char *event : {"recovered", "acknowledged", "test"})
        EXPECT_TRUE(isQuietPush(payload({{"event", event}}))) << event;
    for (const char *event : {"Recovered", "Acknowledged", "Test", "down", "", " test"})
        EXPECT_FALSE(isQuietPush(payload({{"event", event}}))) << event;
    EXPECT_FALSE(isQuietPush({}));
    EXPECT_FALSE(isQuietPush(payload({{"org_id", "B"}, {"outage_id", "o1"}})));
}
