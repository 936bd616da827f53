#pragma once

#include "KorvaneCore/API/Records.h"
#include "Platform/IdentityClient.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace korvane::testing {

// When an outage that says no other time started.
inline const QDateTime outageStart = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);

// An outage for the tests, the demo and the benchmarks: open, of a monitor "object_<id>" named
// "Monitor <id>", started at outageStart, taken in hand by nobody; each use changes only what it is
// about, so a new field of Outage gets its value here alone.
class OutageBuilder
{
public:
    explicit OutageBuilder(const QString &id);

    OutageBuilder &ofType(Outage::ObjectType type);
    OutageBuilder &objectId(const QString &objectId);
    OutageBuilder &named(const QString &objectName);
    OutageBuilder &open(bool open);
    OutageBuilder &startedAt(const QDateTime &startedAt);
    OutageBuilder &acknowledgedBy(const std::optional<QString> &firstName);

    operator Outage() const { return m_outage; }

private:
    Outage m_outage;
};

// The organizations the tests sign in to; a model's rig starts as a member of Acme alone. Beta's name
// is lower case, so a sorted list shows that case does not decide the order.
using Organization = platform::IdentityClient::Organization;
inline const Organization acmeOrganization{QStringLiteral("org_acme"), QStringLiteral("Acme")};
inline const Organization alphaOrganization{QStringLiteral("org_alpha"), QStringLiteral("Alpha")};
inline const Organization betaOrganization{QStringLiteral("org_beta"), QStringLiteral("beta")};
inline const Organization gammaOrganization{QStringLiteral("org_gamma"), QStringLiteral("Gamma")};

} // namespace korvane::testing
