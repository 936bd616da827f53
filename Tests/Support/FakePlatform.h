#pragma once

#include "Platform/Ports.h"
#include "Platform/ReopenRequests.h"
#include "Support/Await.h"
#include "Support/FakeApplicationInfo.h"
#include "Support/FakeClock.h"
#include "Support/FakeDesktopAppearance.h"
#include "Support/FakeIdentityClient.h"
#include "Support/FakeLoginItem.h"
#include "Support/FakeMotionPreference.h"
#include "Support/FakePushMessaging.h"
#include "Support/FakeRemoteNotifications.h"
#include "Support/FakeSettingsStore.h"
#include "Support/FakeTrayHost.h"
#include "Support/FakeUrlOpener.h"
#include "Support/FakeUserNotifications.h"
#include "Support/FakeWakeMonitor.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace korvane::testing {

// Every port as a fake, plus a real network session for talking to a FakeService.
struct FakePlatform
{
    // Lets every task still waiting on the identity client, the clock or the network run to its end,
    // so that nothing of a model that is already gone outlives the test. A released identity call
    // resumes from the event loop.
    ~FakePlatform()
    {
        identity.held.clear();
        identity.release();
        clock.advance(std::chrono::hours(24));
        waitUntil(
            [this] {
                return identity.waiting() == 0 && clock.sleeperCount() == 0 &&
                       network.findChildren<QNetworkReply *>().isEmpty();
            },
            std::chrono::seconds(5));
    }

    QNetworkAccessManager network;
    FakeClock clock;
    FakeSettingsStore settings;
    FakeWakeMonitor wake;
    FakeMotionPreference motion;
    FakeApplicationInfo application;
    FakeUrlOpener urls;
    FakeIdentityClient identity;
    FakeLoginItem loginItem;
    FakeTrayHost trayHost;
    FakeDesktopAppearance appearance;
    FakeUserNotifications notifications;
    FakeRemoteNotifications remoteNotifications;
    FakePushMessaging pushMessaging;
    platform::ReopenRequests reopen;

    platform::Ports ports()
    {
        return platform::Ports{.network = &network,
                               .clock = &clock,
                               .settings = &settings,
                               .wake = &wake,
                               .motion = &motion,
                               .application = &application,
                               .urls = &urls,
                               .identity = &identity,
                               .notifications = &notifications,
                               .remoteNotifications = &remoteNotifications,
                               .pushMessaging = &pushMessaging,
                               .loginItem = &loginItem,
                               .trayHost = &trayHost,
                               .appearance = &appearance,
                               .reopen = &reopen};
    }
};

} // namespace korvane::testing
