#pragma once

// The numbers that the benchmarks' floor program and the scripts (scripts/harness.py) must use too.
// The scripts read this file: keep each as one line `inline constexpr <type> <name>{<digits>};`.

#include <chrono>

namespace korvane::bar::shared {

// The pause from the end of one refresh to the start of the next.
inline constexpr std::chrono::seconds pollInterval{60};

// The panel's width in pixels, by which the scripts tell its window.
inline constexpr int panelWidth{320};

} // namespace korvane::bar::shared
