#include "KorvaneCore/API/JsonReader.h"

#include "KorvaneCore/API/DateRule.h"
#include "KorvaneCore/API/Records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace korvane::json {
namespace {

QJsonValue required(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        throw ReadFailure();
    return value;
}

} // namespace

QJsonObject object(const QJsonValue &value)
{
    if (!value.isObject())
        throw ReadFailure();
    return value.toObject();
}

QJsonArray array(const QJsonValue &value)
{
    if (!value.isArray())
        throw ReadFailure();
    return value.toArray();
}

QJsonObject parseObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw ReadFailure();
    return document.object();
}

qint64 integer(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = required(object, key);
    if (!value.isDouble())
        throw ReadFailure();
    // toInteger falls back to its argument for fractions and values outside 64 bits; two
    // different fallbacks tell such a value from a real 0 or 1.
    const qint64 result = value.toInteger(0);
    if (result == 0 && value.toInteger(1) == 1)
        throw ReadFailure();
    return result;
}

bool boolean(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = required(object, key);
    if (!value.isBool())
        throw ReadFailure();
    return value.toBool();
}

QString text(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = required(object, key);
    if (!value.isString())
        throw ReadFailure();
    return value.toString();
}

std::optional<QJsonValue> optionalMember(const QJsonObject &object, QLatin1StringView key)
{
    QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

std::optional<QString> optionalText(const QJsonObject &object, QLatin1StringView key)
{
    const auto value = optionalMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        throw ReadFailure();
    return value->toString();
}

OrganizationSummary readSummary(const QJsonValue &value)
{
    const QJsonObject summary = object(value);
    return OrganizationSummary{
        .upMonitors = integer(summary, QLatin1StringView("up_monitors")),
        .downMonitors = integer(summary, QLatin1StringView("down_monitors")),
        .unavailableMonitors = integer(summary, QLatin1StringView("unavailable_monitors")),
        .pausedMonitors = integer(summary, QLatin1StringView("paused_monitors")),
        .totalMonitors = integer(summary, QLatin1StringView("total_monitors")),
        .upScheduledTasks = integer(summary, QLatin1StringView("up_scheduled_tasks")),
        .downScheduledTasks = integer(summary, QLatin1StringView("down_scheduled_tasks")),
    };
}

Outage readOutage(const QJsonValue &value)
{
    const QJsonObject outage = object(value);
    const auto objectType = objectTypeFromRawValue(text(outage, QLatin1StringView("objectType")));
    const auto startedAt = parseServiceDate(text(outage, QLatin1StringView("startedAt")));
    if (!objectType || !startedAt)
        throw ReadFailure();

    std::optional<Outage::Acknowledgement> acknowledgement;
    if (const auto member = optionalMember(outage, QLatin1StringView("acknowledgement")))
        acknowledgement = Outage::Acknowledgement{text(object(*member), QLatin1StringView("firstName"))};

    return Outage{
        .id = text(outage, QLatin1StringView("id")),
        .objectType = *objectType,
        .objectId = text(outage, QLatin1StringView("objectId")),
        .objectName = text(outage, QLatin1StringView("objectName")),
        .open = boolean(outage, QLatin1StringView("open")),
        .startedAt = *startedAt,
        .acknowledgement = std::move(acknowledgement),
    };
}

OrganizationSummary readSummaryAnswer(const QByteArray &body)
{
    return readSummary(parseObject(body));
}

QList<Outage> readOutagesAnswer(const QByteArray &body)
{
    const QJsonArray elements = array(parseObject(body).value(QLatin1StringView("outages")));
    QList<Outage> result;
    result.reserve(elements.size());
    for (const QJsonValue element : elements)
        result.append(readOutage(element));
    return result;
}

QString readDeviceAnswer(const QByteArray &body)
{
    return text(parseObject(body), QLatin1StringView("id"));
}

std::optional<QList<QString>> readProblemLocations(const QByteArray &body)
{
    try {
        const auto errors = optionalMember(parseObject(body), QLatin1StringView("errors"));
        if (!errors || !errors->isArray())
            return std::nullopt;
        QList<QString> locations;
        for (const QJsonValue detail : errors->toArray()) {
            if (auto location = optionalText(object(detail), QLatin1StringView("location")))
                locations.append(std::move(*location));
        }
        return locations;
    } catch (const ReadFailure &) {
        return std::nullopt;
    }
}

} // namespace korvane::json
