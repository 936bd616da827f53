#include "KorvaneCore/Copy.h"

#include "KorvaneCore/API/Records.h"
#include "KorvaneCore/Orbel.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace korvane;

namespace {

const Copy english(u"en");
const Copy german(u"de");

// UTF-8 texts, so that a failure prints both texts readably.
struct Both
{
    const char *english;
    const char *german;
};

OrganizationState stateWith(const OrganizationSummary &summary, qsizetype openOutages)
{
    return OrganizationState{summary, QList<Outage>(openOutages)};
}

} // namespace

TEST(Copy, germanExactlyWhenTheIdentifierStartsWithLowerCaseDe)
{
    const std::pair<const char16_t *, bool> cases[] = {
        {u"de", true},     {u"de-DE", true},  {u"de-AT", true}, {u"en", false},
        {u"en-US", false}, {u"fr-FR", false}, {u"DE", false},   {u"", false},
    };
    for (const auto &[language, isGerman] : cases)
        EXPECT_EQ(Copy(language).german(), isGerman) << QString::fromUtf16(language).toStdString();
}

TEST(Copy, fixedTextsInBothLanguages)
{
    struct Case
    {
        const char *name;
        QString (Copy::*text)() const;
        Both expected;
    };
    const Case cases[] = {
        {"offlineHint",
         &Copy::offlineHint,
         {"No connection, showing the last state.", "Keine Verbindung, Stand von eben."}},
        {"offlineNoData", &Copy::offlineNoData, {"Can't reach Korvane.", "Keine Verbindung zu Korvane."}},
        {"open", &Copy::open, {"Open Korvane", "Korvane öffnen"}},
        {"launchAtLogin", &Copy::launchAtLogin, {"Launch at login", "Beim Anmelden starten"}},
        {"quit", &Copy::quit, {"Quit", "Beenden"}},
        {"signOut", &Copy::signOut, {"Sign out", "Abmelden"}},
        {"signInTitle", &Copy::signInTitle, {"Sign in to Korvane", "Bei Korvane anmelden"}},
        {"signInHint",
         &Copy::signInHint,
         {"With the same account as in the web app and the mobile app.",
          "Mit demselben Konto wie in der Web-App und der Mobile-App."}},
        {"signIn", &Copy::signIn, {"Sign in", "Anmelden"}},
        {"signInFailed",
         &Copy::signInFailed,
         {"Signing in didn't work.", "Die Anmeldung hat nicht geklappt."}},
        {"signedOutAgain",
         &Copy::signedOutAgain,
         {"Your session has ended.", "Deine Sitzung ist abgelaufen."}},
        {"chooseOrganization", &Copy::chooseOrganization, {"Choose an organization", "Organisation wählen"}},
        {"organization", &Copy::organization, {"Organization", "Organisation"}},
        {"noOrganization",
         &Copy::noOrganization,
         {"You are not in an organization yet. Set one up in the web app.",
          "Du bist noch in keiner Organisation. Richte sie in der Web-App ein."}},
        {"seatLocked",
         &Copy::seatLocked,
         {"Your seat is not covered by this organization's plan. Ask an admin to upgrade.",
          "Dein Platz ist vom Plan dieser Organisation nicht abgedeckt. Bitte einen Admin, ihn zu "
          "erweitern."}},
        {"openWebApp", &Copy::openWebApp, {"Open the web app", "Web-App öffnen"}},
        {"pushToggle", &Copy::pushToggle, {"Notifications for outages", "Mitteilungen bei Ausfällen"}},
        {"pushHint",
         &Copy::pushHint,
         {"They pass through Apple and Google, with names, times and states only. Choose the recipients in "
          "the notification channel's Mobile Push.",
          "Kommen über Apple und Google, nur mit Namen, Zeiten und Status. Empfänger legst du im "
          "Benachrichtigungskanal mit Mobile Push fest."}},
        {"pushDenied",
         &Copy::pushDenied,
         {"Notifications are turned off in System Settings.",
          "Mitteilungen sind in den Systemeinstellungen aus."}},
        {"pushFailed",
         &Copy::pushFailed,
         {"This Mac couldn't register for notifications.",
          "Dieser Mac konnte sich nicht für Mitteilungen anmelden."}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ((english.*c.text)().toStdString(), c.expected.english) << c.name;
        EXPECT_EQ((german.*c.text)().toStdString(), c.expected.german) << c.name;
    }
}

// Guards against the texts being read in another source encoding than the tests.
TEST(Copy, umlautsAndEllipsisAreSingleCharacters)
{
    EXPECT_EQ(german.open(), QStringLiteral("Korvane ") + QChar(0x00F6) + QStringLiteral("ffnen"));
    const QString loading = german.headline(OrbelState::idle);
    ASSERT_EQ(loading.size(), 5);
    EXPECT_EQ(loading.at(1), QChar(0x00E4));
    EXPECT_EQ(loading.back(), QChar(0x2026));
    EXPECT_EQ(english.headline(OrbelState::idle).back(), QChar(0x2026));
    EXPECT_EQ(german.onIt({}).at(2), QChar(0x00FC));
}

TEST(Copy, headlineTakesTheFirstRowThatHolds)
{
    struct Case
    {
        const char *what;
        OrganizationSummary summary;
        qsizetype openOutages;
        Both expected;
    };
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    const Case cases[] = {
        {"one outage", {}, 1, {"1 outage.", "1 Ausfall."}},
        {"two outages", {}, 2, {"2 outages.", "2 Ausfälle."}},
        {"outage beats down and unavailable counters",
         {.downMonitors = 3, .unavailableMonitors = 2, .downScheduledTasks = 1},
         1,
         {"1 outage.", "1 Ausfall."}},
        {"down scheduled task", {.downScheduledTasks = 1}, 0, {"Something is down.", "Etwas ist down."}},
        {"down monitor beats unavailable",
         {.downMonitors = 1, .unavailableMonitors = 1, .totalMonitors = 2},
         0,
         {"Something is down.", "Etwas ist down."}},
        {"one unavailable", {.unavailableMonitors = 1}, 0, {"1 hint.", "1 Hinweis."}},
        {"unavailable beats all good",
         {.upMonitors = 3, .unavailableMonitors = 1, .totalMonitors = 4},
         0,
         {"1 hint.", "1 Hinweis."}},
        {"two unavailable", {.unavailableMonitors = 2}, 0, {"2 hints.", "2 Hinweise."}},
        {"seven-digit unavailable",
         {.unavailableMonitors = 1234567},
         0,
         {"1234567 hints.", "1234567 Hinweise."}},
        {"all up", {.upMonitors = 4, .totalMonitors = 4}, 0, {"All good.", "Alles läuft."}},
        {"one scheduled task up", {.upScheduledTasks = 1}, 0, {"All good.", "Alles läuft."}},
        {"negative counters count as none",
         {.downMonitors = -1, .unavailableMonitors = -1, .totalMonitors = 1},
         0,
         {"All good.", "Alles läuft."}},
        {"watched beyond 64 bits",
         {.pausedMonitors = -1, .totalMonitors = max, .upScheduledTasks = max},
         0,
         {"All good.", "Alles läuft."}},
        {"all zero", {}, 0, {"Nothing watched yet.", "Noch nichts überwacht."}},
        {"everything paused",
         {.pausedMonitors = 3, .totalMonitors = 3},
         0,
         {"Nothing watched yet.", "Noch nichts überwacht."}},
        {"more paused than total",
         {.pausedMonitors = 5, .totalMonitors = 3},
         0,
         {"Nothing watched yet.", "Noch nichts überwacht."}},
    };
    for (const Case &c : cases) {
        const OrganizationState state = stateWith(c.summary, c.openOutages);
        EXPECT_EQ(english.headline(state).toStdString(), c.expected.english) << c.what;
        EXPECT_EQ(german.headline(state).toStdString(), c.expected.german) << c.what;
    }
}

TEST(Copy, headlineWithoutAStateIsOfflineOrLoading)
{
    for (const OrbelState state : allOrbelStates) {
        const bool offline = state == OrbelState::offline;
        EXPECT_EQ(english.headline(state).toStdString(), offline ? "Offline." : "Loading…")
            << rawValue(state).toStdString();
        EXPECT_EQ(german.headline(state).toStdString(), offline ? "Offline." : "Lädt…")
            << rawValue(state).toStdString();
    }
}

TEST(Copy, countsWritePlainDigits)
{
    struct Case
    {
        qint64 up;
        qint64 total;
        Both expected;
    };
    const Case cases[] = {
        {3, 5, {"3 of 5 monitors online", "3 von 5 Monitoren online"}},
        {0, 0, {"0 of 0 monitors online", "0 von 0 Monitoren online"}},
        {1, 1, {"1 of 1 monitors online", "1 von 1 Monitoren online"}},
        {-1, 2, {"-1 of 2 monitors online", "-1 von 2 Monitoren online"}},
        {1234567, 2000000, {"1234567 of 2000000 monitors online", "1234567 von 2000000 Monitoren online"}},
    };
    for (const Case &c : cases) {
        const OrganizationSummary summary{.upMonitors = c.up, .totalMonitors = c.total};
        EXPECT_EQ(english.counts(summary).toStdString(), c.expected.english);
        EXPECT_EQ(german.counts(summary).toStdString(), c.expected.german);
    }
}

TEST(Copy, downWithoutOutageAlwaysNamesBothCountsInThePlural)
{
    struct Case
    {
        qint64 monitors;
        qint64 tasks;
        Both expected;
    };
    const Case cases[] = {
        {1, 0, {"1 monitors, 0 scheduled tasks down", "1 Monitore, 0 Scheduled Tasks down"}},
        {0, 1, {"0 monitors, 1 scheduled tasks down", "0 Monitore, 1 Scheduled Tasks down"}},
        {-2, 3, {"-2 monitors, 3 scheduled tasks down", "-2 Monitore, 3 Scheduled Tasks down"}},
        {1234567,
         7654321,
         {"1234567 monitors, 7654321 scheduled tasks down",
          "1234567 Monitore, 7654321 Scheduled Tasks down"}},
    };
    for (const Case &c : cases) {
        const OrganizationSummary summary{.downMonitors = c.monitors, .downScheduledTasks = c.tasks};
        EXPECT_EQ(english.downWithoutOutage(summary).toStdString(), c.expected.english);
        EXPECT_EQ(german.downWithoutOutage(summary).toStdString(), c.expected.german);
    }
}

TEST(Copy, unavailableIsSingularOnlyForExactlyOne)
{
    EXPECT_EQ(english.unavailable(1).toStdString(),
              "1 monitor is not being checked: its location is unavailable.");
    EXPECT_EQ(german.unavailable(1).toStdString(),
              "1 Monitor wird gerade nicht geprüft: sein Standort ist nicht verfügbar.");
    for (const qint64 count : {qint64(0), qint64(-1), qint64(2), qint64(1234567)}) {
        const std::string digits = std::to_string(count);
        EXPECT_EQ(english.unavailable(count).toStdString(),
                  digits + " monitors are not being checked: their locations are unavailable.");
        EXPECT_EQ(german.unavailable(count).toStdString(),
                  digits + " Monitore werden gerade nicht geprüft: ihre Standorte sind nicht verfügbar.");
    }
}

TEST(Copy, objectTypeNames)
{
    const std::pair<Outage::ObjectType, Both> cases[] = {
        {Outage::ObjectType::monitor, {"Monitor", "Monitor"}},
        {Outage::ObjectType::scheduledTask, {"Scheduled Task", "Scheduled Task"}},
        {Outage::ObjectType::logAlert, {"Log alert", "Log-Alert"}},
    };
    for (const auto &[type, expected] : cases) {
        EXPECT_EQ(english.type(type).toStdString(), expected.english);
        EXPECT_EQ(german.type(type).toStdString(), expected.german);
    }
}

TEST(Copy, onItKeepsTheNameAsGiven)
{
    EXPECT_EQ(english.onIt(QStringLiteral("Anna")).toStdString(), "Anna is on it");
    EXPECT_EQ(german.onIt(QStringLiteral("Anna")).toStdString(), "Anna kümmert sich");
    EXPECT_EQ(english.onIt({}).toStdString(), " is on it");
    EXPECT_EQ(german.onIt({}).toStdString(), " kümmert sich");
    EXPECT_EQ(english.onIt(QStringLiteral(" Bo ")).toStdString(), " Bo  is on it");
}

TEST(Copy, elapsedTimeInItsTwoLargestUnits)
{
    using namespace std::chrono;
    struct Case
    {
        seconds duration;
        Both expected;
    };
    const Case cases[] = {
        {seconds(-30), {"0 s", "0 s"}},
        {seconds(0), {"0 s", "0 s"}},
        {seconds(59), {"59 s", "59 s"}},
        {seconds(60), {"1 min", "1 Min."}},
        {minutes(12) + seconds(59), {"12 min", "12 Min."}},
        {hours(1), {"1 h", "1 Std."}},
        {hours(2) + minutes(5) + seconds(30), {"2 h 5 min", "2 Std. 5 Min."}},
        {hours(23) + minutes(59), {"23 h 59 min", "23 Std. 59 Min."}},
        {days(1) + minutes(59), {"1 d", "1 Tg."}},
        {days(3) + hours(4), {"3 d 4 h", "3 Tg. 4 Std."}},
        {days(400), {"400 d", "400 Tg."}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(english.elapsed(c.duration).toStdString(), c.expected.english) << c.duration.count();
        EXPECT_EQ(german.elapsed(c.duration).toStdString(), c.expected.german) << c.duration.count();
    }
}
