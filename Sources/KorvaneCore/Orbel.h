#pragma once

#include <QString>

#include <array>
#include <optional>

namespace korvane {

struct OrganizationSummary;

// What the status icon shows, in the order the icon and tests enumerate them.
enum class OrbelState { up, down, warn, idle, offline };

inline constexpr std::array<OrbelState, 5> allOrbelStates{OrbelState::up, OrbelState::down, OrbelState::warn,
                                                          OrbelState::idle, OrbelState::offline};

QString rawValue(OrbelState state);
std::optional<OrbelState> orbelStateFromRawValue(QStringView text);

// The iris colour as 0xRRGGBB, sRGB.
constexpr quint32 pupilHex(OrbelState state)
{
    switch (state) {
    case OrbelState::up:
        return 0x22C55E;
    case OrbelState::down:
        return 0xEF4444;
    case OrbelState::warn:
        return 0xF59E0B;
    case OrbelState::idle:
        return 0xA78BFA;
    case OrbelState::offline:
        return 0x9AA7B6;
    }
    return 0;
}

// Never yields offline: only the application knows when it has no data to judge.
OrbelState orbelState(const OrganizationSummary &summary, qint64 openOutages);

} // namespace korvane
