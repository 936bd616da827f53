#include "KorvaneBar/OrbelImage.h"

#include "KorvaneBar/Panel/Style.h"
#include "Support/Contrast.h"
#include "Support/FakeDesktopAppearance.h"

#include <QDir>
#include <QImage>
#include <QLineF>
#include <QPainter>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;
using platform::BarTone;

namespace {

// Ten pixels per design unit, so that one design point maps to a well-defined pixel.
constexpr int largeSize = 240;
constexpr qreal pixelsPerUnit = largeSize / 24.0;
constexpr BarTone allTones[] = {BarTone::unknown, BarTone::light, BarTone::dark};

QImage render(OrbelState state, qreal lid, BarTone bar = BarTone::unknown, int size = largeSize)
{
    return OrbelImage::make(state, lid, bar, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

QColor colourAt(const QImage &image, QPointF designPoint)
{
    return image.pixelColor((designPoint * pixelsPerUnit).toPoint());
}

// The outline's pixels (not the iris's or the glint's) that read against the bar at 3:1 or better,
// WCAG's ratio of relative luminances, once the icon is laid over it.
int outlinePixelsReadableOn(const QImage &icon, const QColor &bar)
{
    const QImage shown = onBackground(icon, bar);
    const qreal pixelsPerDesignUnit = icon.width() / 24.0;
    const QPointF centre(icon.width() / 2.0, icon.height() / 2.0);
    // The iris's radius and one design unit for its soft border; the outline starts further out.
    const qreal irisReach = (3.4 + 1.0) * pixelsPerDesignUnit;
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (QLineF(centre, QPointF(x + 0.5, y + 0.5)).length() > irisReach &&
                style::contrastRatio(shown.pixelColor(x, y), bar) >= 3.0)
                ++count;
        }
    }
    return count;
}

QRect paintedBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

TEST(OrbelImage, irisInTheStatesColourWithAWhiteGlint)
{
    for (const OrbelState state : allOrbelStates) {
        const QImage image = render(state, 1.0);
        EXPECT_EQ(colourAt(image, {12, 12}), QColor(QRgb(pupilHex(state)))) << rawValue(state).toStdString();
        EXPECT_EQ(colourAt(image, {13.1, 10.9}), QColor(Qt::white)) << rawValue(state).toStdString();
    }
}

TEST(OrbelImage, theOutlineStandsAgainstTheBarAndItsEdgeAgainstTheOtherTone)
{
    const QColor light = OrbelImage::outlineFor(BarTone::dark).stroke;
    const QColor dark = OrbelImage::outlineFor(BarTone::light).stroke;
    EXPECT_TRUE(standsOut(light, darkBar));
    EXPECT_TRUE(standsOut(dark, lightBar));
    EXPECT_EQ(OrbelImage::outlineFor(BarTone::dark).edge, dark);
    EXPECT_EQ(OrbelImage::outlineFor(BarTone::light).edge, light);
    const QColor unknown = OrbelImage::outlineFor(BarTone::unknown).stroke;
    EXPECT_GE(style::contrastRatio(unknown, lightBar), 3.0) << "a bar of unknown tone may be light";
    EXPECT_GE(style::contrastRatio(unknown, darkBar), 3.0) << "or dark";

    for (const BarTone tone : allTones) {
        const OrbelImage::Outline outline = OrbelImage::outlineFor(tone);
        const QImage image = render(OrbelState::idle, 1.0, tone);
        EXPECT_EQ(colourAt(image, {2.5, 12}), outline.stroke) << barToneName(tone) << ": left tip";
        EXPECT_EQ(colourAt(image, {21.5, 12}), outline.stroke) << barToneName(tone) << ": right tip";
        EXPECT_EQ(colourAt(image, {12, 5.5}), outline.stroke) << barToneName(tone) << ": upper lid";
        EXPECT_EQ(colourAt(image, {12, 18.5}), outline.stroke) << barToneName(tone) << ": lower lid";
        EXPECT_EQ(colourAt(image, {12, 4.35}), outline.edge) << barToneName(tone) << ": edge outside the lid";
        EXPECT_EQ(colourAt(image, {12, 6.65}), outline.edge) << barToneName(tone) << ": edge inside the lid";
        EXPECT_EQ(colourAt(image, {12, 7.8}).alpha(), 0) << barToneName(tone) << ": between lid and iris";
        EXPECT_EQ(colourAt(image, {1, 1}).alpha(), 0) << barToneName(tone) << ": outside the eye";
    }
}

// Whatever the icon takes the bar for, on a dark bar at least 80 % as much of it shows as on a
// light one, and the other way round, at every size the tray is given.
TEST(OrbelImage, readsOnLightAndDarkBarsAtEverySize)
{
    for (const BarTone tone : allTones) {
        for (const OrbelState state : allOrbelStates) {
            for (const int size : {22, 32, 48, 64}) {
                const QImage image = render(state, 1.0, tone, size);
                const int onLight = pixelsStandingOut(image, lightBar);
                const int onDark = pixelsStandingOut(image, darkBar);
                const std::string what = std::string(barToneName(tone)) + " bar, " +
                                         rawValue(state).toStdString() + ", " + std::to_string(size) + " px";
                EXPECT_GE(onDark, 0.8 * onLight)
                    << what << ": " << onDark << " on dark, " << onLight << " on light";
                EXPECT_GE(onLight, 0.8 * onDark)
                    << what << ": " << onLight << " on light, " << onDark << " on dark";
            }
        }
    }
}

// A bar that tells no tone may be light or dark: the outline must read on either about as well, at
// 3:1, the least contrast WCAG asks of a graphical object.
TEST(OrbelImage, withNoToneKnownTheOutlineReadsOnLightAndDarkBarsAlike)
{
    for (const OrbelState state : allOrbelStates) {
        for (const int size : {22, 32, 48, 64}) {
            const QImage image = render(state, 1.0, BarTone::unknown, size);
            const int onLight = outlinePixelsReadableOn(image, lightBar);
            const int onDark = outlinePixelsReadableOn(image, darkBar);
            const std::string what = rawValue(state).toStdString() + ", " + std::to_string(size) +
                                     " px: " + std::to_string(onLight) + " on light, " +
                                     std::to_string(onDark) + " on dark";
            EXPECT_GE(onLight, 0.9 * onDark) << what;
            EXPECT_GE(onDark, 0.9 * onLight) << what;
        }
    }
}

TEST(OrbelImage, almostClosedLidSqueezesTheWholeDrawingAboutTheMiddle)
{
    const QRect open = paintedBounds(render(OrbelState::up, 1.0));
    const QRect closed = paintedBounds(render(OrbelState::up, 0.06));
    ASSERT_FALSE(open.isEmpty());
    ASSERT_FALSE(closed.isEmpty());

    EXPECT_NEAR(closed.height(), 0.06 * open.height(), 2.0);
    EXPECT_NEAR(closed.center().y(), open.center().y(), 1.0);
    EXPECT_NEAR(closed.center().y(), largeSize / 2.0, 1.0);
    EXPECT_NEAR(closed.left(), open.left(), 1.0);
    EXPECT_NEAR(closed.right(), open.right(), 1.0);
}

TEST(OrbelImage, rendersSharpForTheDevicePixelRatio)
{
    const QPixmap hiDpi = OrbelImage::make(OrbelState::warn, 1.0, BarTone::dark, 22, 2.0);
    EXPECT_EQ(hiDpi.size(), QSize(44, 44));
    EXPECT_EQ(hiDpi.devicePixelRatio(), 2.0);
    EXPECT_EQ(hiDpi.toImage(), OrbelImage::make(OrbelState::warn, 1.0, BarTone::dark, 44).toImage());
}

TEST(OrbelImage, iconCarriesARealImageForEverySizeTheTrayAsksFor)
{
    const QIcon icon = OrbelImage::icon(OrbelState::down, 1.0, BarTone::unknown);
    for (const int size : {22, 32, 48, 64}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        EXPECT_EQ(icon.pixmap(QSize(size, size)).size(), QSize(size, size)) << size;
    }
}

// Leaves every state, open and almost closed, in the build folder for a person to look at, and for
// each bar a sheet of the five states as a tray shows them: one row per tone the icon takes the bar
// for (unknown, light, dark), at 22 px and, magnified to the tray's 64 px, beside it.
TEST(OrbelImage, writesEachStateForReview)
{
    const QDir folder(QStringLiteral(KORVANE_SCREENSHOT_FOLDER));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    for (const OrbelState state : allOrbelStates) {
        for (const qreal lid : {1.0, 0.06}) {
            const QString name =
                QStringLiteral("orbel-%1-lid%2.png").arg(rawValue(state), QString::number(lid, 'f', 2));
            EXPECT_TRUE(OrbelImage::make(state, lid, BarTone::unknown, 64, 2.0).save(folder.filePath(name)))
                << name.toStdString();
        }
    }
    constexpr int cell = 72;
    for (const auto &[barName, bar] : {std::pair{"light", lightBar}, std::pair{"dark", darkBar}}) {
        QImage sheet(cell * 10, cell * 3, QImage::Format_RGB32);
        sheet.fill(bar);
        QPainter painter(&sheet);
        int row = 0;
        for (const BarTone tone : allTones) {
            int column = 0;
            for (const OrbelState state : allOrbelStates) {
                const QPoint at(column * cell, row * cell);
                painter.drawPixmap(at + QPoint(25, 25), OrbelImage::make(state, 1.0, tone, 22));
                painter.drawPixmap(at + QPoint(cell * 5 + 4, 4), OrbelImage::make(state, 1.0, tone, 64));
                ++column;
            }
            ++row;
        }
        painter.end();
        const QString name = QStringLiteral("orbel-states-on-%1-bar.png").arg(QLatin1StringView(barName));
        EXPECT_TRUE(sheet.save(folder.filePath(name))) << name.toStdString();
    }
}
