#include "KorvaneBar/KorvaneBarApp.h"
#include "KorvaneBar/ModelRig.h"
#include "Platform/Linux/FreedesktopTrayHost.h"
#include "Platform/Linux/StatusNotifierTypes.h"
#include "Support/Contrast.h"
#include "Support/FakeDesktopAppearance.h"
#include "Support/PrivateBus.h"
#include "Support/StandInStatusNotifierHost.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;
using platform::BarTone;

namespace {

// What the item publishes as IconPixmap now, read over the bus as a host reads it.
QList<QImage> publishedIcon(StandInStatusNotifierHost &tray, const QString &item)
{
    const auto reading = finish(tray.readIcon(item));
    QList<QImage> images;
    if (reading.succeeded()) {
        for (const platform::StatusNotifierImage &image : *reading.value)
            images.append(platform::toImage(image));
    }
    return images;
}

QImage largest(const QList<QImage> &images)
{
    QImage result;
    for (const QImage &image : images) {
        if (image.width() > result.width())
            result = image;
    }
    return result;
}

QPalette darkPalette()
{
    QPalette dark(QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xe6, 0xe8, 0xeb));
    dark.setColor(QPalette::Text, QColor(0xe6, 0xe8, 0xeb));
    return dark;
}

// The whole application on fake ports but for its tray: the Linux tray host on the test's bus, which
// makes the application's own StatusNotifierItem. Signed in to a FakeService that the test steers
// through the five icon states. Blinks are off, so every published image is a fully open eye.
class StatesRig
{
public:
    explicit StatesRig(const QDBusConnection &sessionBus)
        : trayHost(sessionBus, nullptr, platform.clock, QStringLiteral("com.korvane.KorvaneBar"))
    {
        environment.insert(QStringLiteral("KORVANE_API_URL"), service.url().toString());
        platform.identity.signInAs(QStringLiteral("sess_1"), acmeOrganization);
        platform.identity.memberships = {acmeOrganization};
        platform.motion.reduce = true;
        answer(upSummary);
        korvane::platform::Ports ports = platform.ports();
        ports.trayHost = &trayHost;
        app = std::make_unique<KorvaneBarApp>(ports, environment);
    }

    // The next refresh answers as this state needs; true once the model shows it. Time is moved on
    // only once the poll is asleep, or the step would pass before its pause began and be lost.
    bool show(OrbelState state)
    {
        if (!waitUntil([this] { return pausing(); }))
            return false;
        switch (state) {
        case OrbelState::up:
            answer(upSummary);
            break;
        case OrbelState::down:
            answer(downSummary);
            break;
        case OrbelState::warn:
            answer(storedAnswer(u"summary/one-unavailable"));
            break;
        case OrbelState::idle:
            answer(storedAnswer(u"summary/nothing-watched"));
            break;
        case OrbelState::offline:
            service.answer("GET", summaryPath, {500, "{}"});
            break;
        }
        platform.clock.advance(StateModel::pollInterval);
        return waitUntil([this, state] { return app->model().orbel() == state; });
    }

    // The poll waits its whole pause and nothing else waits on the clock.
    bool pausing() const
    {
        return platform.clock.sleeperCount() == 1 &&
               platform.clock.nextDue() == FakeClock::Duration(StateModel::pollInterval);
    }

    void answer(QByteArray summary)
    {
        service.answer("GET", summaryPath, {200, std::move(summary)});
        service.answer("GET", outagesPath, {200, noOutages});
    }

    FakeService service;
    FakePlatform platform;
    korvane::platform::FreedesktopTrayHost trayHost;
    QProcessEnvironment environment;
    std::unique_ptr<KorvaneBarApp> app;
};

struct Measure
{
    QString palette;
    BarTone tone;
    OrbelState state;
    int size;
    int onLight;
    int onDark;
};

// Every published image of every state, in both palettes and whatever the application takes the bar
// for, laid on a light and on a dark bar, as the pictures of this test show them.
void writeReview(const QList<Measure> &measures, const QHash<QString, QImage> &images)
{
    const QDir folder(QStringLiteral(KORVANE_SCREENSHOT_FOLDER));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    QFile table(folder.filePath(QStringLiteral("published-icon-contrast.txt")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    table.write("palette\tbar taken for\tstate\tsize\tstanding out on light\ton dark\tdark/light\n");
    for (const Measure &m : measures) {
        table.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                        .arg(m.palette, QLatin1StringView(barToneName(m.tone)), rawValue(m.state))
                        .arg(m.size)
                        .arg(m.onLight)
                        .arg(m.onDark)
                        .arg(double(m.onDark) / m.onLight, 0, 'f', 2)
                        .toUtf8());
    }
    constexpr int cell = 80;
    for (const QString &palette : {QStringLiteral("light"), QStringLiteral("dark")}) {
        QImage sheet(cell * 5, cell * 6, QImage::Format_RGB32);
        QPainter painter(&sheet);
        int row = 0;
        for (const QColor &bar : {lightBar, darkBar}) {
            for (const BarTone tone : {BarTone::unknown, BarTone::light, BarTone::dark}) {
                painter.fillRect(0, row * cell, sheet.width(), cell, bar);
                int column = 0;
                for (const OrbelState state : allOrbelStates) {
                    const QString key = palette + QLatin1StringView(barToneName(tone)) + rawValue(state);
                    painter.drawImage(column * cell + 8, row * cell + 8, images.value(key));
                    ++column;
                }
                ++row;
            }
        }
        painter.end();
        const QString name = QStringLiteral("published-icons-%1-palette.png").arg(palette);
        EXPECT_TRUE(sheet.save(folder.filePath(name))) << name.toStdString();
    }
}

} // namespace

// Measured on the images that the application's own StatusNotifierItem publishes over D-Bus, read
// as a tray's host reads them: the pixels that stand out from a dark bar are at least 80 % of those
// that stand out from a light one.
TEST(PublishedIcon, standsOutOnADarkBarAsMuchAsOnALightOneInEveryStateAndPalette)
{
    PrivateBus bus;
    StandInStatusNotifierHost tray(bus.connect());
    ASSERT_TRUE(tray.start());
    StatesRig rig(bus.connect());
    ASSERT_TRUE(waitUntil([&] { return !tray.registrations().isEmpty(); })) << "no item registered";
    const QString item = tray.registrations().constFirst().service;

    const QPalette original = QApplication::palette();
    QList<Measure> measures;
    QHash<QString, QImage> shown;
    for (const auto &[paletteName, palette] :
         {std::pair{QStringLiteral("light"), original}, std::pair{QStringLiteral("dark"), darkPalette()}}) {
        QApplication::setPalette(palette);
        for (const BarTone tone : {BarTone::unknown, BarTone::light, BarTone::dark}) {
            rig.platform.appearance.setBarTone(tone);
            for (const OrbelState state : allOrbelStates) {
                const std::string what = paletteName.toStdString() + " palette, bar taken for " +
                                         barToneName(tone) + ", " + rawValue(state).toStdString();
                ASSERT_TRUE(rig.show(state)) << what;
                QList<QImage> images;
                const QRgb iris = QColor(QRgb(pupilHex(state))).rgba();
                ASSERT_TRUE(waitUntil([&] {
                    images = publishedIcon(tray, item);
                    const QImage image = largest(images);
                    return !image.isNull() && image.pixel(image.width() / 2, image.height() / 2) == iris;
                })) << what
                    << ": the published icon does not show the state";
                for (const QImage &image : std::as_const(images)) {
                    const int onLight = pixelsStandingOut(image, lightBar);
                    const int onDark = pixelsStandingOut(image, darkBar);
                    EXPECT_GE(onDark, 0.8 * onLight) << what << ", " << image.width() << " px: " << onDark
                                                     << " on dark, " << onLight << " on light";
                    measures.append({paletteName, tone, state, image.width(), onLight, onDark});
                }
                shown.insert(paletteName + QLatin1StringView(barToneName(tone)) + rawValue(state),
                             largest(images));
            }
        }
    }
    QApplication::setPalette(original);
    writeReview(measures, shown);
}
