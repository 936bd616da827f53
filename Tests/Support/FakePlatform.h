#pragma once

#include "Platform/Ports.h"
#include "Support/FakeApplicationInfo.h"
#include "Support/FakeClock.h"
#include "Support/FakeIdentityClient.h"
#include "Support/FakeLoginItem.h"
#include "Support/FakeMotionPreference.h"
#include "Support/FakeSettingsStore.h"
#include "Support/FakeTrayHost.h"
#include "Support/FakeUrlOpener.h"
#include "Support/FakeWakeMonitor.h"

#include <QNetworkAccessManager>

namespace korvane::testing {

// Every port as a fake, plus a real network session for talking to a FakeService.
struct FakePlatform
{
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

    platform::Ports ports()
    {
        return platform::Ports{&network,     &clock, &settings, &wake,      &motion,
                               &application, &urls,  &identity, &loginItem, &trayHost};
    }
};

} // namespace korvane::testing
