#include "KorvaneCore/Links.h"

#include "KorvaneCore/UrlPath.h"

#include <utility>

namespace korvane {

AppLinks::AppLinks(QUrl frontend, std::optional<QString> organizationId)
    : m_frontend(std::move(frontend))
    , m_organizationId(std::move(organizationId))
{}

QUrl AppLinks::production()
{
    static const QUrl url(QStringLiteral("https://app.korvane.com"));
    return url;
}

QUrl AppLinks::overview() const
{
    return organizationURL({QStringLiteral("monitors")});
}

QUrl AppLinks::outage(const Outage &outage) const
{
    return organizationURL({QStringLiteral("outages"), outage.id});
}

std::optional<QUrl> AppLinks::push(const PushData &data) const
{
    const QString organizationId = data.value(QStringLiteral("org_id"));
    if (organizationId.isEmpty())
        return std::nullopt;
    const AppLinks links(m_frontend, organizationId);

    const QString outageId = data.value(QStringLiteral("outage_id"));
    if (!outageId.isEmpty())
        return links.organizationURL({QStringLiteral("outages"), outageId});

    const QString objectId = data.value(QStringLiteral("object_id"));
    const QString objectType = data.value(QStringLiteral("object_type"));
    if (!objectId.isEmpty()) {
        if (objectType == u"monitor")
            return links.organizationURL({QStringLiteral("monitors"), objectId});
        if (objectType == u"scheduled_task")
            return links.organizationURL({QStringLiteral("scheduled-tasks"), objectId});
    }
    return links.overview();
}

QUrl AppLinks::organizationURL(const QStringList &path) const
{
    if (!m_organizationId)
        return m_frontend;
    // A "/" inside any of the texts separates components.
    QStringList segments = (QStringLiteral("app/o/") + *m_organizationId).split(u'/');
    for (const QString &text : path)
        segments += text.split(u'/');
    return appendingPathSegments(m_frontend, segments);
}

bool isQuietPush(const PushData &data)
{
    const QString event = data.value(QStringLiteral("event"));
    return event == u"recovered" || event == u"acknowledged" || event == u"test";
}

} // namespace korvane
