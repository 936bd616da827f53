#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace korvane {

// The service's points in time: ISO 8601 date and time with a zone designator ("Z" or a numeric
// offset), with or without a fraction of the second. A date alone, or any other shape, is refused.
std::optional<QDateTime> parseServiceDate(QStringView text);

} // namespace korvane
