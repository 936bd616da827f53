#pragma once

#include "Platform/PushMessaging.h"

#include <QList>

namespace korvane::testing {

// Becomes configured when `configurable`; records configuration files and device tokens; the test
// delivers registration tokens and messages.
class FakePushMessaging final : public platform::PushMessaging
{
    Q_OBJECT

public:
    using PushMessaging::PushMessaging;

    bool configurable = true;
    QStringList configurationFiles;
    QList<QByteArray> deviceTokens;

    bool configure(const QString &configurationFile) override
    {
        configurationFiles.append(configurationFile);
        m_configured = configurable;
        return m_configured;
    }
    bool isConfigured() const override { return m_configured; }
    void setDeviceToken(const QByteArray &deviceToken) override { deviceTokens.append(deviceToken); }

    void deliverRegistrationToken(const std::optional<QString> &token) { Q_EMIT registrationToken(token); }
    void deliverMessage(const QString &title, const QString &body, const QVariantMap &userInfo)
    {
        Q_EMIT messageReceived(title, body, userInfo);
    }

private:
    bool m_configured = false;
};

} // namespace korvane::testing
