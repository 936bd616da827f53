#include "KorvaneCore/API/DateRule.h"

#include <gtest/gtest.h>

using namespace korvane;

TEST(DateRule, acceptsWholeSecondsAndFractionsWithAZone)
{
    struct Case
    {
        const char16_t *text;
        qint64 msecsSinceEpoch;
    };
    const Case cases[] = {
        {u"1970-01-01T00:00:00Z", 0},
        {u"1970-01-01T00:00:01.5Z", 1'500},
        {u"1970-01-01T00:00:00.123Z", 123},
        {u"1970-01-01T00:00:00.123456Z", 123},
        {u"1970-01-01T01:00:00+0100", 0},
        {u"1970-01-01T00:00:00-0130", 5'400'000},
        {u"2024-02-29T23:59:59Z", 1'709'251'199'000},
    };
    for (const Case &c : cases) {
        const auto parsed = parseServiceDate(c.text);
        ASSERT_TRUE(parsed) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.msecsSinceEpoch) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(DateRule, refusesEverythingElse)
{
    for (const char16_t *text : {
             u"2026-12-16",       // a date alone
             u"16.12.2026 10:00", // German style
             u"16.12.2026",
             u"2026-12-16T10:00:00",   // no zone
             u"2026-12-16 10:00:00Z",  // no T
             u"2026-12-16T10:00Z",     // no seconds
             u"2026-12-16T10:00:00.Z", // empty fraction
             u"2026-02-30T10:00:00Z",  // no such day
             u"2026-12-16T24:00:00Z", u"2026-12-16T10:00:00Zjunk", u"2026-12-16T10:00:00+01", u"",
             u"\uff12026-12-16T10:00:00Z", // a digit that is not ASCII
         }) {
        EXPECT_FALSE(parseServiceDate(text)) << QString::fromUtf16(text).toStdString();
    }
}
