#include "Platform/Linux/PortalMotionPreference.h"

#include "Support/Await.h"
#include "Support/FakeSettingsPortal.h"
#include "Support/LogCapture.h"
#include "Support/PrivateBus.h"

#include <QCoreApplication>
#include <QList>

#include <gtest/gtest.h>
#include <memory>

using namespace korvane::platform;
using namespace korvane::testing;

namespace {

PortalSetting reducedMotion(uint value)
{
    return {QStringLiteral("org.freedesktop.appearance"), QStringLiteral("reduced-motion"), value};
}

PortalSetting enableAnimations(bool value)
{
    return {QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), value};
}

PortalSetting animationDurationFactor(const QVariant &value)
{
    return {QStringLiteral("org.kde.kdeglobals.KDE"), QStringLiteral("AnimationDurationFactor"), value};
}

class PortalMotionPreferenceTest : public ::testing::Test, protected PortalBus
{
protected:
    // A new preference, once it has heard every answer of the portal holding these settings.
    std::unique_ptr<PortalMotionPreference> started(const QList<PortalSetting> &settings)
    {
        return PortalBus::started<PortalMotionPreference>(settings, 3);
    }
};

} // namespace

TEST_F(PortalMotionPreferenceTest, theFirstSettingThePortalKnowsDecides)
{
    struct Case
    {
        const char *what;
        QList<PortalSetting> settings;
        bool reduce;
    };
    const Case cases[] = {
        {"appearance asks for less motion", {reducedMotion(1)}, true},
        {"appearance states no preference", {reducedMotion(0)}, false},
        {"GNOME animations off", {enableAnimations(false)}, true},
        {"GNOME animations on", {enableAnimations(true)}, false},
        {"KDE factor as text", {animationDurationFactor(QStringLiteral("0"))}, true},
        {"KDE factor as a number", {animationDurationFactor(0.0)}, true},
        {"KDE animations at normal speed", {animationDurationFactor(QStringLiteral("1"))}, false},
        {"appearance outranks GNOME", {reducedMotion(0), enableAnimations(false)}, false},
        {"appearance outranks KDE", {reducedMotion(1), animationDurationFactor(QStringLiteral("1"))}, true},
        {"GNOME outranks KDE", {enableAnimations(true), animationDurationFactor(QStringLiteral("0"))}, false},
        {"GNOME when appearance is unknown",
         {enableAnimations(false), animationDurationFactor(QStringLiteral("1"))},
         true},
        {"a portal that knows none of them", {}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(started(c.settings)->reduceMotion(), c.reduce) << c.what;
}

TEST_F(PortalMotionPreferenceTest, followsThePortalsChangesOnly)
{
    const auto preference = started({reducedMotion(0)});

    announce(enableAnimations(false));
    EXPECT_FALSE(preference->reduceMotion()) << "appearance still outranks GNOME";

    const QDBusConnection impostor = bus.connect();
    announceFrom(impostor, reducedMotion(1));
    EXPECT_FALSE(preference->reduceMotion()) << "a change from a connection that is not the portal";

    announce(reducedMotion(1));
    EXPECT_TRUE(preference->reduceMotion());

    announce(reducedMotion(0));
    EXPECT_FALSE(preference->reduceMotion());
}

TEST(PortalMotionPreferenceWithoutPortal, reducesNothing)
{
    PrivateBus bus;
    const QDBusConnection application = bus.connect();
    const PortalMotionPreference preference(application);
    ASSERT_TRUE(bus.flush(application));
    EXPECT_FALSE(preference.reduceMotion());
}

TEST(PortalMotionPreferenceWithoutBus, reducesNothingAndStaysQuiet)
{
    const UnreachableBus bus(QStringLiteral("korvane-no-session-bus"));
    const QDBusConnection &nowhere = bus.connection();
    ASSERT_FALSE(nowhere.isConnected());
    {
        const LogCapture log;
        const PortalMotionPreference preference(nowhere);
        QCoreApplication::processEvents();
        EXPECT_FALSE(preference.reduceMotion());
        EXPECT_TRUE(LogCapture::messages().isEmpty()) << LogCapture::messages().join(u'\n').toStdString();
    }
}
