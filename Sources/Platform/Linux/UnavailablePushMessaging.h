#pragma once

#include "Platform/PushMessaging.h"

namespace korvane::platform {

// Linux has no push-messaging client: it never becomes configured, never reports a token, and
// ignores the device token it is given.
class UnavailablePushMessaging final : public PushMessaging
{
    Q_OBJECT

public:
    using PushMessaging::PushMessaging;

    bool configure(const QString &) override { return false; }
    bool isConfigured() const override { return false; }
    void setDeviceToken(const QByteArray &) override {}
};

} // namespace korvane::platform
