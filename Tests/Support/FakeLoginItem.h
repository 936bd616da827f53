#pragma once

#include "Platform/LoginItem.h"

#include <QList>

namespace korvane::testing {

// A login item whose calls succeed or fail as the test says, recording each call (true = enable).
class FakeLoginItem final : public platform::LoginItem
{
public:
    bool enabled = false;
    bool failing = false;
    QList<bool> calls;

    bool isEnabled() const override { return enabled; }
    bool enable() override { return change(true); }
    bool disable() override { return change(false); }

private:
    bool change(bool value)
    {
        calls.append(value);
        if (failing)
            return false;
        enabled = value;
        return true;
    }
};

} // namespace korvane::testing
