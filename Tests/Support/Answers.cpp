#include "Support/Answers.h"

#include "Support/SupportFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvane::testing {
namespace {

QString pathOf(QStringView name)
{
    return QString::fromUtf8(answersFolder) + u'/' + name.toString();
}

} // namespace

QByteArray storedAnswer(QStringView name)
{
    QFile file(pathOf(name) + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no stored answer %s", qPrintable(file.fileName()));
    // Files end with a newline as editors keep them; answers end with their last brace.
    return file.readAll().trimmed();
}

QStringList storedAnswersIn(QStringView folder)
{
    QStringList names;
    for (const QString &file :
         QDir(pathOf(folder)).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        names.append(folder.toString() + u'/' + file.chopped(5));
    return names;
}

QByteArray summaryAnswer(const OrganizationSummary &summary)
{
    const QJsonObject object{{QStringLiteral("up_monitors"), summary.upMonitors},
                             {QStringLiteral("down_monitors"), summary.downMonitors},
                             {QStringLiteral("unavailable_monitors"), summary.unavailableMonitors},
                             {QStringLiteral("paused_monitors"), summary.pausedMonitors},
                             {QStringLiteral("total_monitors"), summary.totalMonitors},
                             {QStringLiteral("up_scheduled_tasks"), summary.upScheduledTasks},
                             {QStringLiteral("down_scheduled_tasks"), summary.downScheduledTasks}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray outagesAnswer(const QList<Outage> &outages)
{
    QJsonArray array;
    for (const Outage &each : outages) {
        // Milliseconds only where a time has them.
        const Qt::DateFormat format = each.startedAt.time().msec() ? Qt::ISODateWithMs : Qt::ISODate;
        QJsonObject object{{QStringLiteral("id"), each.id},
                           {QStringLiteral("objectType"), rawValue(each.objectType)},
                           {QStringLiteral("objectId"), each.objectId},
                           {QStringLiteral("objectName"), each.objectName},
                           {QStringLiteral("open"), each.open},
                           {QStringLiteral("startedAt"), each.startedAt.toString(format)}};
        if (each.acknowledgement)
            object.insert(QStringLiteral("acknowledgement"),
                          QJsonObject{{QStringLiteral("firstName"), each.acknowledgement->firstName}});
        array.append(object);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("outages"), array}}).toJson(QJsonDocument::Compact);
}

} // namespace korvane::testing
