#pragma once

#include <QString>

namespace korvane::bar {

// An organization offered to the user; rows that show it are keyed by `id`.
struct OrganizationChoice
{
    QString id;
    QString name;

    friend bool operator==(const OrganizationChoice &, const OrganizationChoice &) = default;
};

} // namespace korvane::bar
