#include "KorvaneCore/API/Records.h"

#include "KorvaneCore/API/API.h"
#include "KorvaneCore/API/JsonReader.h"
#include "KorvaneCore/Orbel.h"
#include "Support/Answers.h"
#include "Support/TestRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <utility>

using namespace korvane;
using korvane::testing::OutageBuilder;
using korvane::testing::storedAnswer;
using korvane::testing::storedAnswersIn;

namespace {

QJsonValue jsonValue(const QByteArray &text)
{
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

const QJsonObject fullSummary = QJsonDocument::fromJson(storedAnswer(u"summary/distinct-counters")).object();

std::optional<OrganizationSummary> summaryFrom(const QJsonObject &object)
{
    try {
        return json::readSummary(object);
    } catch (const json::ReadFailure &) {
        return std::nullopt;
    }
}

std::optional<QList<Outage>> outagesFrom(const QByteArray &text)
{
    try {
        return json::readOutagesAnswer(text);
    } catch (const json::ReadFailure &) {
        return std::nullopt;
    }
}

QJsonObject goodOutage()
{
    return QJsonDocument::fromJson(storedAnswer(u"outages/one-open"))
        .object()
        .value(QLatin1StringView("outages"))
        .toArray()
        .first()
        .toObject();
}

// An answer holding one good outage and the given one, so a failure must drop the whole list.
QByteArray answerWith(const QJsonObject &outage)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("outages"), QJsonArray{goodOutage(), outage}}}).toJson();
}

Outage outage(const QString &id, const QString &startedAt)
{
    return OutageBuilder(id).startedAt(QDateTime::fromString(startedAt, Qt::ISODate));
}

} // namespace

TEST(RecordsSummaryReading, readsEveryCounterAndIgnoresOtherMembers)
{
    QJsonObject object = fullSummary;
    object.insert(QStringLiteral("watched"), 99);
    EXPECT_EQ(summaryFrom(object), (OrganizationSummary{3, 1, 2, 4, 10, 5, 6}));

    object.insert(QStringLiteral("down_monitors"), -1);
    EXPECT_EQ(summaryFrom(object)->downMonitors, -1);
}

TEST(RecordsSummaryReading, anyAbsentNullOrMistypedCounterFailsTheWholeSummary)
{
    const QByteArray badValues[] = {"null", "2.5", R"("3")", "true",
                                    "[]",   "{}",  "1e300",  "9223372036854775808"};
    for (const QString &counter : fullSummary.keys()) {
        for (const QByteArray &bad : badValues) {
            QJsonObject object = fullSummary;
            object.insert(counter, jsonValue(bad));
            EXPECT_FALSE(summaryFrom(object)) << qPrintable(counter) << " = " << bad.constData();
        }
        QJsonObject missing = fullSummary;
        missing.remove(counter);
        EXPECT_FALSE(summaryFrom(missing)) << qPrintable(counter) << " absent";
    }
}

TEST(RecordsSummaryReading, integralNumbersAtTheEdgesOfSixtyFourBitsRead)
{
    QJsonObject object = fullSummary;
    object.insert(QStringLiteral("total_monitors"), jsonValue("9223372036854775807"));
    object.insert(QStringLiteral("paused_monitors"), jsonValue("-9223372036854775808"));
    object.insert(QStringLiteral("up_monitors"), jsonValue("0"));
    object.insert(QStringLiteral("down_monitors"), jsonValue("1"));
    const auto summary = summaryFrom(object);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->totalMonitors, std::numeric_limits<qint64>::max());
    EXPECT_EQ(summary->pausedMonitors, std::numeric_limits<qint64>::min());
    EXPECT_EQ(summary->upMonitors, 0);
    EXPECT_EQ(summary->downMonitors, 1);
}

TEST(RecordsWatched, countsMonitorsNotPausedAndEveryScheduledTask)
{
    struct Case
    {
        OrganizationSummary summary;
        qint64 watched;
    };
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    const Case cases[] = {
        {{.pausedMonitors = 4, .totalMonitors = 10, .upScheduledTasks = 2, .downScheduledTasks = 1}, 9},
        {{}, 0},
        {{.pausedMonitors = 5, .totalMonitors = 2}, -3},
        // Beyond 64 bits the exact sum is clamped, so its sign survives.
        {{.pausedMonitors = -1, .totalMonitors = max}, max},
        {{.pausedMonitors = max, .totalMonitors = min}, min},
        {{.pausedMonitors = -1, .totalMonitors = max, .upScheduledTasks = min}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.summary.watched(), c.watched);
}

TEST(RecordsOutageReading, readsEveryMemberAndBothAcknowledgementAbsences)
{
    QJsonObject withNull = goodOutage();
    withNull.insert(QStringLiteral("acknowledgement"), QJsonValue::Null);
    QJsonObject acknowledged = goodOutage();
    acknowledged.insert(QStringLiteral("id"), QStringLiteral("o2"));
    acknowledged.insert(QStringLiteral("objectType"), QStringLiteral("log_alert"));
    acknowledged.insert(QStringLiteral("open"), false);
    acknowledged.insert(QStringLiteral("acknowledgement"),
                        QJsonObject{{QStringLiteral("firstName"), QStringLiteral("Ada")}});

    const auto outages =
        outagesFrom(QJsonDocument(QJsonObject{{QStringLiteral("outages"),
                                               QJsonArray{goodOutage(), withNull, acknowledged}}})
                        .toJson());
    ASSERT_TRUE(outages);
    ASSERT_EQ(outages->size(), 3);
    const Outage &first = outages->at(0);
    EXPECT_EQ(first.id, QStringLiteral("o1"));
    EXPECT_EQ(first.objectType, Outage::ObjectType::monitor);
    EXPECT_EQ(first.objectId, QStringLiteral("m1"));
    EXPECT_EQ(first.objectName, QStringLiteral("Shop"));
    EXPECT_TRUE(first.open);
    EXPECT_EQ(first.startedAt, QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC));
    EXPECT_FALSE(first.acknowledgement);
    EXPECT_FALSE(outages->at(1).acknowledgement);
    EXPECT_EQ(outages->at(2).objectType, Outage::ObjectType::logAlert);
    EXPECT_FALSE(outages->at(2).open);
    EXPECT_EQ(outages->at(2).acknowledgement, Outage::Acknowledgement{QStringLiteral("Ada")});
}

TEST(RecordsOutageReading, oneBadOutageFailsTheWholeAnswer)
{
    struct Case
    {
        const char *member;
        QByteArray value; // empty: the member is removed
    };
    const Case cases[] = {
        {"id", ""},
        {"id", "null"},
        {"id", "7"},
        {"objectType", R"("Monitor")"},
        {"objectType", R"("scheduled-tasks")"},
        {"objectType", "7"},
        {"objectType", R"("")"},
        {"objectId", ""},
        {"objectName", "null"},
        {"open", R"("true")"},
        {"open", "1"},
        {"open", ""},
        {"startedAt", R"("2026-12-16")"},
        {"startedAt", R"("16.12.2026 10:00")"},
        {"startedAt", "1765879200"},
        {"acknowledgement", "{}"},
        {"acknowledgement", R"({"firstName":null})"},
        {"acknowledgement", R"("Ada")"},
    };
    for (const Case &c : cases) {
        QJsonObject bad = goodOutage();
        if (c.value.isEmpty())
            bad.remove(QString::fromLatin1(c.member));
        else
            bad.insert(QString::fromLatin1(c.member), jsonValue(c.value));
        EXPECT_FALSE(outagesFrom(answerWith(bad))) << c.member << " = " << c.value.constData();
    }
}

TEST(RecordsOutageReading, theAnswerNeedsAnOutagesArray)
{
    EXPECT_EQ(outagesFrom(R"({"outages": []})"), QList<Outage>());
    for (const QByteArray body :
         {R"({})", R"({"outages": null})", R"({"outages": {}})", R"([])", "", "<html>"})
        EXPECT_FALSE(outagesFrom(body)) << body.constData();
    EXPECT_FALSE(outagesFrom(R"({"outages": [1]})"));
}

TEST(RecordsObjectType, rawValuesMatchExactly)
{
    EXPECT_EQ(objectTypeFromRawValue(u"monitor"), Outage::ObjectType::monitor);
    EXPECT_EQ(objectTypeFromRawValue(u"scheduled_task"), Outage::ObjectType::scheduledTask);
    EXPECT_EQ(objectTypeFromRawValue(u"log_alert"), Outage::ObjectType::logAlert);
    for (const char16_t *text : {u"Monitor", u"scheduled-task", u"scheduledTask", u""})
        EXPECT_FALSE(objectTypeFromRawValue(text));
    EXPECT_EQ(rawValue(Outage::ObjectType::scheduledTask), QStringLiteral("scheduled_task"));
}

TEST(RecordsOutageEquality, eachFieldChangedAloneMakesOutagesUnequal)
{
    const Outage outage = OutageBuilder(QStringLiteral("a")).acknowledgedBy(QStringLiteral("Ada"));
    // Binding every field: a new one stops this test from compiling until it has its change below.
    [[maybe_unused]] const auto &[id, objectType, objectId, objectName, open, startedAt, acknowledgement] =
        outage;
    const std::pair<const char *, std::function<void(Outage &)>> changes[] = {
        {"id", [](Outage &o) { o.id = QStringLiteral("b"); }},
        {"objectType", [](Outage &o) { o.objectType = Outage::ObjectType::logAlert; }},
        {"objectId", [](Outage &o) { o.objectId = QStringLiteral("other"); }},
        {"objectName", [](Outage &o) { o.objectName = QStringLiteral("Other"); }},
        {"open", [](Outage &o) { o.open = false; }},
        {"startedAt", [](Outage &o) { o.startedAt = o.startedAt.addMSecs(1); }},
        {"acknowledgement",
         [](Outage &o) { o.acknowledgement = Outage::Acknowledgement{QStringLiteral("Bo")}; }},
        {"no acknowledgement", [](Outage &o) { o.acknowledgement.reset(); }},
    };
    for (const auto &[field, change] : changes) {
        Outage changed = outage;
        change(changed);
        EXPECT_NE(outage, changed) << field;
        EXPECT_NE((OrganizationState{{}, {outage}}), (OrganizationState{{}, {changed}})) << field;
    }
}

TEST(RecordsOrganizationStateEquality, followsOrderAndEveryMember)
{
    const OrganizationSummary summary{1, 0, 0, 0, 1, 0, 0};
    const Outage a = outage(QStringLiteral("a"), QStringLiteral("2026-12-16T10:00:00Z"));
    const Outage b = outage(QStringLiteral("b"), QStringLiteral("2026-12-16T10:05:00Z"));
    Outage acknowledgedB = b;
    acknowledgedB.acknowledgement = Outage::Acknowledgement{QStringLiteral("Ada")};

    EXPECT_EQ((OrganizationState{summary, {a, b}}), (OrganizationState{summary, {a, b}}));
    EXPECT_NE((OrganizationState{summary, {a, b}}), (OrganizationState{summary, {b, a}}));
    EXPECT_NE((OrganizationState{summary, {a, b}}), (OrganizationState{summary, {a, acknowledgedB}}));
    EXPECT_NE((OrganizationState{summary, {a}}), (OrganizationState{{2, 0, 0, 0, 1, 0, 0}, {a}}));
}

TEST(RecordsOrganizationStateEquality, canonicallyEquivalentTextsAreEqual)
{
    Outage composed = outage(QStringLiteral("a"), QStringLiteral("2026-12-16T10:00:00Z"));
    composed.objectName = QStringLiteral("Caf\u00e9");
    Outage decomposed = composed;
    decomposed.objectName = QStringLiteral("Cafe\u0301");
    EXPECT_EQ(composed, decomposed);
    decomposed.objectName = QStringLiteral("Cafe");
    EXPECT_NE(composed, decomposed);
}

TEST(RecordsOrganizationState, orbelCountsEveryListedOutage)
{
    const OrganizationSummary allUp{5, 0, 0, 0, 5, 0, 0};
    EXPECT_EQ((OrganizationState{allUp, {}}).orbel(), OrbelState::up);
    EXPECT_EQ(
        (OrganizationState{allUp, {outage(QStringLiteral("a"), QStringLiteral("2026-12-16T10:00:00Z"))}})
            .orbel(),
        OrbelState::down);
}

TEST(RecordsDeviceRegistration, cutsByUserPerceivedCharacters)
{
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA"); // two code points, four UTF-16 units
    const QString accented = QStringLiteral("e\u0301");          // letter plus combining mark
    const DeviceRegistration longOnes(QString(500, u'x'), QString(150, u'a'), QString(40, u'1'),
                                      QStringLiteral("de-DE"));
    EXPECT_EQ(longOnes.pushToken, QString(500, u'x'));
    EXPECT_EQ(longOnes.name, QString(100, u'a'));
    EXPECT_EQ(longOnes.appVersion, QString(32, u'1'));
    EXPECT_EQ(longOnes.locale, QStringLiteral("de-DE"));
    EXPECT_EQ(longOnes.platform, QStringLiteral("macos"));

    EXPECT_EQ(DeviceRegistration({}, flag.repeated(120), {}, {}).name, flag.repeated(100));
    EXPECT_EQ(DeviceRegistration({}, accented.repeated(101), {}, {}).name, accented.repeated(100));
    EXPECT_EQ(DeviceRegistration({}, {}, {}, QString(16, u'l') + accented).locale, QString(16, u'l'));
    EXPECT_EQ(DeviceRegistration({}, QString(100, u'a'), {}, {}).name, QString(100, u'a'));
}

TEST(RecordsDeviceRegistration, writesExactlyTheFiveMembersAsStrings)
{
    const DeviceRegistration registration(QStringLiteral("tok"), QString(), QStringLiteral("1.2"),
                                          QStringLiteral("en-US"));
    const QJsonObject written = QJsonDocument::fromJson(registration.toJson()).object();
    EXPECT_EQ(written, (QJsonObject{{QStringLiteral("platform"), QStringLiteral("macos")},
                                    {QStringLiteral("pushToken"), QStringLiteral("tok")},
                                    {QStringLiteral("name"), QString()},
                                    {QStringLiteral("appVersion"), QStringLiteral("1.2")},
                                    {QStringLiteral("locale"), QStringLiteral("en-US")}}));
    EXPECT_TRUE(written.value(QStringLiteral("name")).isString());
}

TEST(RecordsOpenOutagesOldestFirst, dropsClosedOnesAndKeepsServiceOrderForEqualStarts)
{
    Outage closed = outage(QStringLiteral("closed"), QStringLiteral("2026-12-16T09:00:00Z"));
    closed.open = false;
    const QList<Outage> sorted = openOutagesOldestFirst({
        outage(QStringLiteral("first 10:05"), QStringLiteral("2026-12-16T10:05:00Z")),
        outage(QStringLiteral("10:00"), QStringLiteral("2026-12-16T10:00:00Z")),
        closed,
        outage(QStringLiteral("second 10:05"), QStringLiteral("2026-12-16T10:05:00Z")),
    });
    QStringList ids;
    for (const Outage &o : sorted)
        ids << o.id;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("10:00"), QStringLiteral("first 10:05"),
                                QStringLiteral("second 10:05")}));
}

// The stored answers stand in for the service in tests and seed the fuzzer: each must read as what
// its folder names, or both would drift from the service unnoticed.
TEST(RecordsStoredAnswers, eachReadsAsWhatItsFolderNames)
{
    const auto reading = [](auto read) {
        return [read](const QByteArray &body) {
            try {
                read(body);
                return true;
            } catch (const json::ReadFailure &) {
                return false;
            }
        };
    };
    const std::pair<QStringView, std::function<bool(const QByteArray &)>> folders[] = {
        {u"summary", reading(json::readSummaryAnswer)},
        {u"outages", reading(json::readOutagesAnswer)},
        {u"device", reading(json::readDeviceAnswer)},
        {u"problem", [](const QByteArray &body) { return json::readProblemLocations(body).has_value(); }},
    };
    for (const auto &[folder, reads] : folders) {
        const QStringList names = storedAnswersIn(folder);
        EXPECT_FALSE(names.isEmpty()) << qPrintable(folder.toString());
        for (const QString &name : names)
            EXPECT_TRUE(reads(storedAnswer(name))) << qPrintable(name);
    }
}
