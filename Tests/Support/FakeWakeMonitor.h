#pragma once

#include "Platform/WakeMonitor.h"

namespace korvane::testing {

class FakeWakeMonitor final : public platform::WakeMonitor
{
    Q_OBJECT

public:
    using WakeMonitor::WakeMonitor;

    void wake() { Q_EMIT woke(); }
};

} // namespace korvane::testing
