#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace korvane {
struct OrganizationSummary;
struct Outage;
} // namespace korvane

// Strict reading of the service's JSON: a required member that is absent, null or of another type,
// or an unknown enumeration text, fails the whole answer. Nothing is ever half-read.
namespace korvane::json {

class ReadFailure : public std::exception
{
public:
    const char *what() const noexcept override { return "unreadable answer"; }
};

QJsonObject object(const QJsonValue &value);
QJsonArray array(const QJsonValue &value);
QJsonObject parseObject(const QByteArray &body);

qint64 integer(const QJsonObject &object, QLatin1StringView key);
bool boolean(const QJsonObject &object, QLatin1StringView key);
QString text(const QJsonObject &object, QLatin1StringView key);
std::optional<QString> optionalText(const QJsonObject &object, QLatin1StringView key);

// Present and not null: the member's value; absent or null: none.
std::optional<QJsonValue> optionalMember(const QJsonObject &object, QLatin1StringView key);

OrganizationSummary readSummary(const QJsonValue &value);
Outage readOutage(const QJsonValue &value);

// Whole answers, from their bytes.
OrganizationSummary readSummaryAnswer(const QByteArray &body);
// Every outage listed under "outages", open or not, in the order sent.
QList<Outage> readOutagesAnswer(const QByteArray &body);
// The id of a device registration.
QString readDeviceAnswer(const QByteArray &body);
// The locations named by an error answer's "errors"; none when it has none or cannot be read.
std::optional<QList<QString>> readProblemLocations(const QByteArray &body);

} // namespace korvane::json
