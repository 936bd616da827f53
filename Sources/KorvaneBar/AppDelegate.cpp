#include "KorvaneBar/AppDelegate.h"

#include "KorvaneBar/StateModel.h"
#include "Platform/ApplicationInfo.h"
#include "Platform/Ports.h"
#include "Platform/PushMessaging.h"

#include <QDir>
#include <QFileInfo>

namespace korvane::bar {

std::optional<QString> pushConfigurationFile(const QString &resourceFolder)
{
    const QString file = QDir(resourceFolder).filePath(QStringLiteral("push-messaging.json"));
    if (!QFileInfo(file).isFile())
        return std::nullopt;
    return file;
}

AppDelegate::AppDelegate(const platform::Ports &ports, QObject *parent)
    : QObject(parent)
    , m_application(*ports.application)
    , m_messaging(*ports.pushMessaging)
    , m_relay(*ports.remoteNotifications, *ports.pushMessaging, *ports.notifications)
{
    connect(&m_relay, &PushRelay::tokenReceived, this, [this](const QString &token) {
        if (onPushToken)
            onPushToken(token);
    });
    connect(&m_relay, &PushRelay::registrationFailed, this, [this] {
        if (onPushFailure)
            onPushFailure();
    });
    connect(&m_relay, &PushRelay::opened, this, [this](const PushData &data) {
        if (onPushTap)
            onPushTap(data);
    });
}

void AppDelegate::launched()
{
    const std::optional<QString> configuration = pushConfigurationFile(m_application.resourceFolder());
    if (configuration && m_messaging.configure(*configuration))
        m_relay.install();
    if (model)
        model->attach(*this);
}

bool AppDelegate::pushConfigured() const
{
    return m_messaging.isConfigured();
}

} // namespace korvane::bar
