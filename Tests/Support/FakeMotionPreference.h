#pragma once

#include "Platform/MotionPreference.h"

namespace korvane::testing {

class FakeMotionPreference final : public platform::MotionPreference
{
public:
    bool reduce = false;

    bool reduceMotion() const override { return reduce; }
};

} // namespace korvane::testing
