#include "Platform/Linux/PortalDesktopAppearance.h"

#include "Support/Await.h"
#include "Support/FakeDesktopAppearance.h"
#include "Support/FakeSettingsPortal.h"
#include "Support/PrivateBus.h"

#include <QDBusArgument>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <memory>

using namespace korvane::platform;
using namespace korvane::testing;

namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");

PortalSetting colorScheme(uint value)
{
    return {appearance, QStringLiteral("color-scheme"), value};
}

PortalSetting accentColor(double red, double green, double blue)
{
    QDBusArgument components;
    components.beginStructure();
    components << red << green << blue;
    components.endStructure();
    return {appearance, QStringLiteral("accent-color"), QVariant::fromValue(components)};
}

class PortalDesktopAppearanceTest : public ::testing::Test, protected PortalBus
{
protected:
    // A new appearance on this desktop, once it has heard every answer of the portal holding these
    // settings.
    std::unique_ptr<PortalDesktopAppearance> started(const QList<PortalSetting> &settings,
                                                     const QString &desktop = QStringLiteral("XFCE"))
    {
        return PortalBus::started<PortalDesktopAppearance>(settings, 2, desktop);
    }
};

} // namespace

TEST(PortalDesktopAppearanceBarTone, theFirstThingThatTellsDecides)
{
    struct Case
    {
        const char *what;
        std::optional<QColor> trayIconColour;
        const char *desktop;
        std::optional<uint> colorScheme;
        BarTone expected;
    };
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    const Case cases[] = {
        {"a tray that asks for light icons", white, "XFCE", std::nullopt, BarTone::dark},
        {"a tray that asks for dark icons", black, "XFCE", std::nullopt, BarTone::light},
        {"the tray outranks the desktop", black, "GNOME", 1u, BarTone::light},
        {"GNOME's top bar whatever the scheme", std::nullopt, "GNOME", 2u, BarTone::dark},
        {"GNOME under a distribution's name", std::nullopt, "ubuntu:GNOME", std::nullopt, BarTone::dark},
        {"Unity", std::nullopt, "Unity", std::nullopt, BarTone::dark},
        {"GNOME Classic draws its panel from the theme", std::nullopt, "GNOME-Classic:GNOME", 2u,
         BarTone::light},
        {"GNOME Flashback draws its panel from the theme", std::nullopt, "GNOME-Flashback:GNOME",
         std::nullopt, BarTone::unknown},
        {"a desktop that prefers dark", std::nullopt, "KDE", 1u, BarTone::dark},
        {"a desktop that prefers light", std::nullopt, "KDE", 2u, BarTone::light},
        {"no preference", std::nullopt, "KDE", 0u, BarTone::unknown},
        {"nothing told", std::nullopt, "", std::nullopt, BarTone::unknown},
    };
    for (const Case &c : cases) {
        const BarTone tone = barToneFrom(c.trayIconColour, QString::fromLatin1(c.desktop), c.colorScheme);
        EXPECT_EQ(tone, c.expected) << c.what << ": " << barToneName(tone);
    }
}

TEST_F(PortalDesktopAppearanceTest, readsTheColourSchemeAndTheAccentFromThePortal)
{
    const auto desktop = started({colorScheme(1), accentColor(0.2, 0.4, 0.8)});
    EXPECT_EQ(desktop->barTone(), BarTone::dark);
    EXPECT_EQ(desktop->accentColor(), QColor::fromRgbF(0.2f, 0.4f, 0.8f));
}

TEST_F(PortalDesktopAppearanceTest, anAccentOutsideTheRangeIsNoAccent)
{
    EXPECT_EQ(started({accentColor(-1, -1, -1)})->accentColor(), std::nullopt);
    EXPECT_EQ(started({accentColor(0.5, 1.5, 0.5)})->accentColor(), std::nullopt);
    EXPECT_EQ(started({{appearance, QStringLiteral("accent-color"), QStringLiteral("blue")}})->accentColor(),
              std::nullopt);
}

TEST_F(PortalDesktopAppearanceTest, followsThePortalAndTheTrayAndSaysSoOnlyOnARealChange)
{
    const auto desktop = started({colorScheme(2)});
    QSignalSpy changes(desktop.get(), &DesktopAppearance::changed);
    EXPECT_EQ(desktop->barTone(), BarTone::light);

    announce(colorScheme(1));
    EXPECT_EQ(desktop->barTone(), BarTone::dark);
    EXPECT_EQ(changes.size(), 1);

    announce(colorScheme(1));
    EXPECT_EQ(changes.size(), 1) << "the same scheme again";

    desktop->setTrayIconColour(QColor(Qt::black));
    EXPECT_EQ(desktop->barTone(), BarTone::light);
    EXPECT_EQ(changes.size(), 2);

    announce(colorScheme(0));
    EXPECT_EQ(changes.size(), 2) << "the tray still decides";

    announce(accentColor(1, 0, 0));
    EXPECT_EQ(desktop->accentColor(), QColor(Qt::red));
    EXPECT_EQ(changes.size(), 3);

    desktop->setTrayIconColour(std::nullopt);
    EXPECT_EQ(desktop->barTone(), BarTone::unknown);
    EXPECT_EQ(changes.size(), 4);
}

TEST(PortalDesktopAppearanceWithoutPortal, knowsOnlyTheDesktop)
{
    PrivateBus bus;
    const QDBusConnection application = bus.connect();
    const PortalDesktopAppearance desktop(application, QStringLiteral("GNOME"));
    ASSERT_TRUE(bus.flush(application));
    EXPECT_EQ(desktop.barTone(), BarTone::dark);
    EXPECT_EQ(desktop.accentColor(), std::nullopt);
}
