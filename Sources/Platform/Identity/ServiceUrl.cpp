#include "Platform/Identity/ServiceUrl.h"

namespace korvane::platform {

bool isLoopbackHost(const QString &host)
{
    return host == QLatin1StringView("127.0.0.1") || host == QLatin1StringView("::1") ||
           host == QLatin1StringView("localhost");
}

bool isAllowedServiceUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1StringView("https") ||
           (scheme == QLatin1StringView("http") && isLoopbackHost(url.host()));
}

} // namespace korvane::platform
