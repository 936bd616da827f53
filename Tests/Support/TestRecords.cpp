#include "Support/TestRecords.h"

namespace korvane::testing {

OutageBuilder::OutageBuilder(const QString &id)
    : m_outage{.id = id,
               .objectType = Outage::ObjectType::monitor,
               .objectId = QStringLiteral("object_") + id,
               .objectName = QStringLiteral("Monitor ") + id,
               .open = true,
               .startedAt = outageStart,
               .acknowledgement = std::nullopt}
{}

OutageBuilder &OutageBuilder::ofType(Outage::ObjectType type)
{
    m_outage.objectType = type;
    return *this;
}

OutageBuilder &OutageBuilder::objectId(const QString &objectId)
{
    m_outage.objectId = objectId;
    return *this;
}

OutageBuilder &OutageBuilder::named(const QString &objectName)
{
    m_outage.objectName = objectName;
    return *this;
}

OutageBuilder &OutageBuilder::open(bool open)
{
    m_outage.open = open;
    return *this;
}

OutageBuilder &OutageBuilder::startedAt(const QDateTime &startedAt)
{
    m_outage.startedAt = startedAt;
    return *this;
}

OutageBuilder &OutageBuilder::acknowledgedBy(const std::optional<QString> &firstName)
{
    m_outage.acknowledgement.reset();
    if (firstName)
        m_outage.acknowledgement = Outage::Acknowledgement{*firstName};
    return *this;
}

} // namespace korvane::testing
