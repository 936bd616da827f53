#include "Platform/Linux/UnavailableRemoteNotifications.h"

#include <QMetaObject>

namespace korvane::platform {

void UnavailableRemoteNotifications::registerForRemoteNotifications()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            Q_EMIT failedToRegister(QStringLiteral("Remote notifications are not available on this system."));
        },
        Qt::QueuedConnection);
}

} // namespace korvane::platform
