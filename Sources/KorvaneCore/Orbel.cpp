#include "KorvaneCore/Orbel.h"

#include "KorvaneCore/API/Records.h"

namespace korvane {

QString rawValue(OrbelState state)
{
    switch (state) {
    case OrbelState::up:
        return QStringLiteral("up");
    case OrbelState::down:
        return QStringLiteral("down");
    case OrbelState::warn:
        return QStringLiteral("warn");
    case OrbelState::idle:
        return QStringLiteral("idle");
    case OrbelState::offline:
        return QStringLiteral("offline");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<OrbelState> orbelStateFromRawValue(QStringView text)
{
    for (const auto state : allOrbelStates) {
        if (text == rawValue(state))
            return state;
    }
    return std::nullopt;
}

OrbelState orbelState(const OrganizationSummary &summary, qint64 openOutages)
{
    if (openOutages > 0 || summary.downMonitors > 0 || summary.downScheduledTasks > 0)
        return OrbelState::down;
    if (summary.unavailableMonitors > 0)
        return OrbelState::warn;
    if (summary.watched() <= 0)
        return OrbelState::idle;
    return OrbelState::up;
}

} // namespace korvane
