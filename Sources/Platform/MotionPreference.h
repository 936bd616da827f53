#pragma once

namespace korvane::platform {

// Whether the desktop asks applications to avoid animations; false when unknown.
class MotionPreference
{
public:
    virtual ~MotionPreference() = default;

    virtual bool reduceMotion() const = 0;
};

} // namespace korvane::platform
