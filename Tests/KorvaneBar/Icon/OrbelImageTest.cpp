#include "OrbelImage.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;

namespace {

// Ten pixels per design unit, so that one design point maps to a well-defined pixel.
constexpr int largeSize = 240;
constexpr qreal pixelsPerUnit = largeSize / 24.0;
const QColor darkOutline{20, 24, 31};
const QColor lightOutline{236, 239, 244};

QImage render(OrbelState state, qreal lid, const QColor &outline = darkOutline)
{
    return OrbelImage::make(state, lid, outline, largeSize).toImage().convertToFormat(QImage::Format_ARGB32);
}

QColor colourAt(const QImage &image, QPointF designPoint)
{
    return image.pixelColor((designPoint * pixelsPerUnit).toPoint());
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

TEST(OrbelImage, outlineIsStrokedInTheGivenColourAndLeavesTheWhiteOfTheEyeClear)
{
    for (const QColor &outline : {darkOutline, lightOutline}) {
        const QImage image = render(OrbelState::idle, 1.0, outline);
        EXPECT_EQ(colourAt(image, {2.5, 12}), outline) << "left tip";
        EXPECT_EQ(colourAt(image, {21.5, 12}), outline) << "right tip";
        EXPECT_EQ(colourAt(image, {12, 5.5}), outline) << "upper lid";
        EXPECT_EQ(colourAt(image, {12, 18.5}), outline) << "lower lid";
        EXPECT_EQ(colourAt(image, {12, 7.5}).alpha(), 0) << "between lid and iris";
        EXPECT_EQ(colourAt(image, {1, 1}).alpha(), 0) << "outside the eye";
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
    const QPixmap hiDpi = OrbelImage::make(OrbelState::warn, 1.0, darkOutline, 22, 2.0);
    EXPECT_EQ(hiDpi.size(), QSize(44, 44));
    EXPECT_EQ(hiDpi.devicePixelRatio(), 2.0);
    EXPECT_EQ(hiDpi.toImage(), OrbelImage::make(OrbelState::warn, 1.0, darkOutline, 44).toImage());
}

TEST(OrbelImage, iconCarriesARealImageForEverySizeTheTrayAsksFor)
{
    const QIcon icon = OrbelImage::icon(OrbelState::down, 1.0, darkOutline);
    for (const int size : {22, 32, 48, 64}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        EXPECT_EQ(icon.pixmap(QSize(size, size)).size(), QSize(size, size)) << size;
    }
}

// Leaves every state, open and almost closed, in the build folder for a person to look at.
TEST(OrbelImage, writesEachStateForReview)
{
    const QDir folder(QStringLiteral(KORVANE_SCREENSHOT_FOLDER));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QColor outline = QGuiApplication::palette().color(QPalette::WindowText);
    for (const OrbelState state : allOrbelStates) {
        for (const qreal lid : {1.0, 0.06}) {
            const QString name =
                QStringLiteral("orbel-%1-lid%2.png").arg(rawValue(state), QString::number(lid, 'f', 2));
            EXPECT_TRUE(OrbelImage::make(state, lid, outline, 64, 2.0).save(folder.filePath(name)))
                << name.toStdString();
        }
    }
}
