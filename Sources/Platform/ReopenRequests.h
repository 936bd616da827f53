#pragma once

#include <QObject>

namespace korvane::platform {

// The user started the application again while it runs: it shows itself instead of a second
// instance.
class ReopenRequests : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void reopened();
};

} // namespace korvane::platform
