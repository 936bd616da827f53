#pragma once

#include "KorvaneCore/API/Records.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace korvane {

// A notification's payload, keeping only the entries whose key and value are both texts.
using PushData = QHash<QString, QString>;

// Pages of the web application. Without an organization every link is the web application itself.
class AppLinks
{
public:
    AppLinks(QUrl frontend, std::optional<QString> organizationId);

    static QUrl production();

    QUrl overview() const;
    QUrl outage(const Outage &outage) const;
    // The page of the organization that the payload names, whichever one is active here; none when
    // the payload names no organization.
    std::optional<QUrl> push(const PushData &data) const;

private:
    QUrl organizationURL(const QStringList &path) const;

    QUrl m_frontend;
    std::optional<QString> m_organizationId;
};

// Events that are listed without a banner or a sound.
bool isQuietPush(const PushData &data);

} // namespace korvane
