#pragma once

#include "Platform/TrayHost.h"

namespace korvane::testing {

// A tray host that becomes ready when the test says so.
class FakeTrayHost final : public platform::TrayHost
{
    Q_OBJECT

public:
    using TrayHost::TrayHost;

    int watches = 0;

    void watch() override { ++watches; }
    void appear() { Q_EMIT ready(); }
};

} // namespace korvane::testing
