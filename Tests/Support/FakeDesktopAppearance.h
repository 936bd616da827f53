#pragma once

#include "Platform/DesktopAppearance.h"

namespace korvane::testing {

inline const char *barToneName(platform::BarTone tone)
{
    switch (tone) {
    case platform::BarTone::unknown:
        return "unknown";
    case platform::BarTone::light:
        return "light";
    case platform::BarTone::dark:
        return "dark";
    }
    return "?";
}

// The desktop's looks as the test sets them; each change is announced.
class FakeDesktopAppearance final : public platform::DesktopAppearance
{
    Q_OBJECT

public:
    using DesktopAppearance::DesktopAppearance;

    platform::BarTone barTone() const override { return m_barTone; }
    std::optional<QColor> accentColor() const override { return m_accent; }

    void setBarTone(platform::BarTone tone)
    {
        m_barTone = tone;
        Q_EMIT changed();
    }
    void setAccentColor(std::optional<QColor> accent)
    {
        m_accent = accent;
        Q_EMIT changed();
    }

private:
    platform::BarTone m_barTone = platform::BarTone::unknown;
    std::optional<QColor> m_accent;
};

} // namespace korvane::testing
