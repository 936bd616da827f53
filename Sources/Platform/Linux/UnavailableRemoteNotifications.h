#pragma once

#include "Platform/RemoteNotifications.h"

namespace korvane::platform {

// Linux has no push service for remote notifications: every registration fails, reported after
// the call returns, as a real registration would be.
class UnavailableRemoteNotifications final : public RemoteNotifications
{
    Q_OBJECT

public:
    using RemoteNotifications::RemoteNotifications;

    void registerForRemoteNotifications() override;
};

} // namespace korvane::platform
