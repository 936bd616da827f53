#include "KorvaneCore/API/DateRule.h"

#include <QDate>
#include <QTime>

namespace korvane {
namespace {

// Reads text, a cursor at a time; every step either consumes exactly what it expects or fails.
class Cursor
{
public:
    explicit Cursor(QStringView text)
        : m_text(text)
    {}

    bool atEnd() const { return m_position == m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_position]; }

    bool literal(char16_t expected)
    {
        if (peek() != QChar(expected))
            return false;
        ++m_position;
        return true;
    }

    std::optional<int> digits(int count)
    {
        if (m_text.size() - m_position < count)
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t c = m_text[m_position + i].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        m_position += count;
        return value;
    }

    // Milliseconds of a decimal fraction of one or more digits; digits past the third are dropped.
    std::optional<int> fractionMilliseconds()
    {
        int value = 0;
        int scale = 100;
        int count = 0;
        while (!atEnd() && peek().isDigit() && peek().unicode() < 128) {
            value += scale * (peek().unicode() - u'0');
            scale /= 10;
            ++m_position;
            ++count;
        }
        return count > 0 ? std::optional(value) : std::nullopt;
    }

private:
    QStringView m_text;
    qsizetype m_position = 0;
};

// Seconds east of UTC, from "Z", "+HHMM" or "+HH:MM".
std::optional<int> zoneOffsetSeconds(Cursor &cursor)
{
    if (cursor.literal(u'Z'))
        return 0;
    int sign = 0;
    if (cursor.literal(u'+'))
        sign = 1;
    else if (cursor.literal(u'-'))
        sign = -1;
    else
        return std::nullopt;
    const auto hours = cursor.digits(2);
    cursor.literal(u':');
    const auto minutes = cursor.digits(2);
    if (!hours || !minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    return sign * (*hours * 3600 + *minutes * 60);
}

} // namespace

std::optional<QDateTime> parseServiceDate(QStringView text)
{
    Cursor cursor(text);
    const auto year = cursor.digits(4);
    if (!year || !cursor.literal(u'-'))
        return std::nullopt;
    const auto month = cursor.digits(2);
    if (!month || !cursor.literal(u'-'))
        return std::nullopt;
    const auto day = cursor.digits(2);
    if (!day || !cursor.literal(u'T'))
        return std::nullopt;
    const auto hour = cursor.digits(2);
    if (!hour || !cursor.literal(u':'))
        return std::nullopt;
    const auto minute = cursor.digits(2);
    if (!minute || !cursor.literal(u':'))
        return std::nullopt;
    const auto second = cursor.digits(2);
    if (!second)
        return std::nullopt;
    int milliseconds = 0;
    if (cursor.literal(u'.')) {
        const auto fraction = cursor.fractionMilliseconds();
        if (!fraction)
            return std::nullopt;
        milliseconds = *fraction;
    }
    const auto offset = zoneOffsetSeconds(cursor);
    if (!offset || !cursor.atEnd())
        return std::nullopt;

    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second, milliseconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const qint64 localMs =
        (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86'400'000 + time.msecsSinceStartOfDay();
    return QDateTime::fromMSecsSinceEpoch(localMs - qint64(*offset) * 1000, Qt::UTC);
}

} // namespace korvane
