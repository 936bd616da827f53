#include "Platform/PortalMotionPreference.h"

#include "Support/Await.h"
#include "Support/LogCapture.h"
#include "Support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QList>

#include <gtest/gtest.h>
#include <memory>

using namespace korvane::platform;
using namespace korvane::testing;

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

struct Setting
{
    QString group;
    QString key;
    QVariant value;
};

Setting reducedMotion(uint value)
{
    return {QStringLiteral("org.freedesktop.appearance"), QStringLiteral("reduced-motion"), value};
}

Setting enableAnimations(bool value)
{
    return {QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), value};
}

Setting animationDurationFactor(const QVariant &value)
{
    return {QStringLiteral("org.kde.kdeglobals.KDE"), QStringLiteral("AnimationDurationFactor"), value};
}

// The settings portal's Read as a real portal answers it: the value inside a second variant, and
// NotFound for a setting it does not know.
class FakeSettingsPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    QList<Setting> settings;
    int answered = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        ++answered;
        for (const Setting &setting : std::as_const(settings)) {
            if (setting.group == group && setting.key == key)
                return QDBusVariant(QVariant::fromValue(QDBusVariant(setting.value)));
        }
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                       QStringLiteral("no such setting"));
        return {};
    }
};

void settingChanged(const QDBusConnection &sender, const Setting &setting)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
    signal << setting.group << setting.key << QVariant::fromValue(QDBusVariant(setting.value));
    ASSERT_TRUE(sender.send(signal));
}

class PortalMotionPreferenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(portal.registerObject(portalPath, &fake, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portal.registerService(portalService));
    }

    // A new preference, once it has heard every answer of the portal holding these settings.
    std::unique_ptr<PortalMotionPreference> started(const QList<Setting> &settings)
    {
        fake.settings = settings;
        fake.answered = 0;
        auto preference = std::make_unique<PortalMotionPreference>(application);
        EXPECT_TRUE(waitUntil([this] { return fake.answered == 3; }));
        EXPECT_TRUE(bus.flush(portal, application));
        return preference;
    }

    PrivateBus bus;
    QDBusConnection application = bus.connect();
    QDBusConnection portal = bus.connect();
    FakeSettingsPortal fake;
};

} // namespace

TEST_F(PortalMotionPreferenceTest, theFirstSettingThePortalKnowsDecides)
{
    struct Case
    {
        const char *what;
        QList<Setting> settings;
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

    settingChanged(portal, enableAnimations(false));
    ASSERT_TRUE(bus.flush(portal, application));
    EXPECT_FALSE(preference->reduceMotion()) << "appearance still outranks GNOME";

    const QDBusConnection impostor = bus.connect();
    settingChanged(impostor, reducedMotion(1));
    ASSERT_TRUE(bus.flush(impostor, application));
    EXPECT_FALSE(preference->reduceMotion()) << "a change from a connection that is not the portal";

    settingChanged(portal, reducedMotion(1));
    ASSERT_TRUE(bus.flush(portal, application));
    EXPECT_TRUE(preference->reduceMotion());

    settingChanged(portal, reducedMotion(0));
    ASSERT_TRUE(bus.flush(portal, application));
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

#include "PortalMotionPreferenceTest.moc"
