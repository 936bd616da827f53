#include "KorvaneCore/API/Records.h"

#include "KorvaneCore/Orbel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <limits>

namespace korvane {

bool sameText(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

qint64 OrganizationSummary::watched() const
{
    __extension__ using Wide = __int128;
    const Wide exact = Wide(totalMonitors) - pausedMonitors + upScheduledTasks + downScheduledTasks;
    const Wide lowest = std::numeric_limits<qint64>::min();
    const Wide highest = std::numeric_limits<qint64>::max();
    return qint64(std::clamp(exact, lowest, highest));
}

bool operator==(const Outage &a, const Outage &b)
{
    // Texts compare canonically, so the comparison cannot be defaulted; binding every field makes a
    // new one stop this from compiling until it is named here.
    const auto &[id, objectType, objectId, objectName, open, startedAt, acknowledgement] = a;
    const auto &[otherId, otherObjectType, otherObjectId, otherObjectName, otherOpen, otherStartedAt,
                 otherAcknowledgement] = b;
    return sameText(id, otherId) && objectType == otherObjectType && sameText(objectId, otherObjectId) &&
           sameText(objectName, otherObjectName) && open == otherOpen && startedAt == otherStartedAt &&
           acknowledgement == otherAcknowledgement;
}

QString rawValue(Outage::ObjectType type)
{
    switch (type) {
    case Outage::ObjectType::monitor:
        return QStringLiteral("monitor");
    case Outage::ObjectType::scheduledTask:
        return QStringLiteral("scheduled_task");
    case Outage::ObjectType::logAlert:
        return QStringLiteral("log_alert");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<Outage::ObjectType> objectTypeFromRawValue(QStringView text)
{
    for (const auto type :
         {Outage::ObjectType::monitor, Outage::ObjectType::scheduledTask, Outage::ObjectType::logAlert}) {
        if (text == rawValue(type))
            return type;
    }
    return std::nullopt;
}

OrbelState OrganizationState::orbel() const
{
    return orbelState(summary, outages.size());
}

QList<Outage> openOutagesOldestFirst(QList<Outage> outages)
{
    outages.removeIf([](const Outage &outage) { return !outage.open; });
    std::stable_sort(outages.begin(), outages.end(),
                     [](const Outage &a, const Outage &b) { return a.startedAt < b.startedAt; });
    return outages;
}

QString leadingCharacters(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text; // never more clusters than code units
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype kept = 0; kept < limit; ++kept) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        end = next;
    }
    return text.left(end);
}

DeviceRegistration::DeviceRegistration(QString pushToken_, const QString &name_, const QString &appVersion_,
                                       const QString &locale_)
    : pushToken(std::move(pushToken_))
    , name(leadingCharacters(name_, nameLimit))
    , appVersion(leadingCharacters(appVersion_, appVersionLimit))
    , locale(leadingCharacters(locale_, localeLimit))
{}

QByteArray DeviceRegistration::toJson() const
{
    const QJsonObject object{{QStringLiteral("platform"), platform},
                             {QStringLiteral("pushToken"), pushToken},
                             {QStringLiteral("name"), name},
                             {QStringLiteral("appVersion"), appVersion},
                             {QStringLiteral("locale"), locale}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace korvane
