#include "Links.h"

#include <utility>

namespace korvane {

namespace {

// Appends `text` to the path with one "/" between them; a "/" inside `text` separates components,
// everything a path cannot hold is percent-encoded.
QUrl appendingPath(const QUrl &url, const QString &text)
{
    QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    if (!path.endsWith('/'))
        path += '/';
    path += QUrl::toPercentEncoding(text, "/!$&'()*+,;=:@");

    QUrl result = url;
    result.setPath(QString::fromLatin1(path), QUrl::TolerantMode);
    return result;
}

} // namespace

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
    QUrl url = appendingPath(m_frontend, QStringLiteral("app/o/") + *m_organizationId);
    for (const QString &text : path)
        url = appendingPath(url, text);
    return url;
}

bool isQuietPush(const PushData &data)
{
    const QString event = data.value(QStringLiteral("event"));
    return event == u"recovered" || event == u"acknowledged" || event == u"test";
}

} // namespace korvane
