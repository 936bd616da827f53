#pragma once

#include "Support/FakeService.h"

#include <QList>

namespace korvane::testing {

// An answer on the wire that no client can use.
struct BrokenAnswer
{
    const char *what;
    FakeService::Answer answer;
};

// Every broken answer that ends by itself, the readable ones made from a good body of the route they
// stand in for. A stalled server is not among them: it ends only at the client's transfer timeout.
QList<BrokenAnswer> brokenAnswers(const QByteArray &goodBody);

} // namespace korvane::testing
