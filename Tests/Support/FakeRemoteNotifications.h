#pragma once

#include "Platform/RemoteNotifications.h"

namespace korvane::testing {

// Counts registrations; the test delivers their outcome.
class FakeRemoteNotifications final : public platform::RemoteNotifications
{
    Q_OBJECT

public:
    using RemoteNotifications::RemoteNotifications;

    int registrations = 0;

    void registerForRemoteNotifications() override { ++registrations; }

    void deliverDeviceToken(const QByteArray &deviceToken) { Q_EMIT registered(deviceToken); }
    void fail(const QString &localizedDescription) { Q_EMIT failedToRegister(localizedDescription); }
};

} // namespace korvane::testing
