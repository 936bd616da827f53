#pragma once

#include <QStringList>
#include <QUrl>

namespace korvane {

// The URL with the segments appended to its path: one "/" between the existing path and the first
// segment, and between segments; each segment percent-encoded, a "/" inside one included.
QUrl appendingPathSegments(const QUrl &url, const QStringList &segments);

} // namespace korvane
