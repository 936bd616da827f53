#include "Platform/Linux/HostnamedApplicationInfo.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace korvane::platform;

TEST(HostnamedApplicationInfoTest, namesTheTerritoryThatQtLeavesOut)
{
    const struct
    {
        const char *locale;
        const char *expected;
    } cases[] = {
        {"de_DE", "de-DE"}, {"en_US", "en-US"},           {"de_AT", "de-AT"},
        {"zh_TW", "zh-TW"}, {"sr_Latn_RS", "sr-Latn-RS"}, {"es_419", "es-419"},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.locale);
        EXPECT_EQ(bcp47Identifier(QLocale(QString::fromLatin1(testCase.locale))),
                  QLatin1StringView(testCase.expected));
    }
}

TEST(HostnamedApplicationInfoTest, readsThePrettyHostnameOfMachineInfo)
{
    const struct
    {
        QByteArray file;
        std::optional<QString> expected;
    } cases[] = {
        {"PRETTY_HOSTNAME=Studio\n", QStringLiteral("Studio")},
        {"CHASSIS=laptop\nPRETTY_HOSTNAME=\"Ada's \\\"Laptop\\\"\"\n", QStringLiteral("Ada's \"Laptop\"")},
        {"PRETTY_HOSTNAME='Back\\slash'\n", QStringLiteral("Back\\slash")},
        {"# PRETTY_HOSTNAME=Commented\nDEPLOYMENT=production\n", std::nullopt},
        {"PRETTY_HOSTNAME=\"\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.file.constData());
        EXPECT_EQ(prettyHostname(testCase.file), testCase.expected);
    }
}

TEST(HostnamedApplicationInfoTest, carriesTheBuildsIdentity)
{
    const HostnamedApplicationInfo info;
    EXPECT_EQ(info.bundleId(), QStringLiteral("com.korvane.KorvaneBar"));
    ASSERT_TRUE(info.version());
    EXPECT_FALSE(info.version()->isEmpty());
}
