#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace korvane::testing {

inline const QColor lightBar{0xF0, 0xF0, 0xF0};
inline const QColor darkBar{0x1E, 0x1E, 0x1E};

// An image laid over a plain background, as a bar or a panel shows it.
inline QImage onBackground(const QImage &image, const QColor &background)
{
    QImage shown(image.size(), QImage::Format_RGB32);
    shown.fill(background);
    QPainter painter(&shown);
    painter.drawImage(0, 0, image);
    return shown;
}

// A pixel stands out from its background when one of its channels differs from the background's
// by a quarter of the range or more: far enough to see on any screen, near enough to count the
// anti-aliased border of a line.
inline bool standsOut(const QColor &pixel, const QColor &background)
{
    constexpr int visibleDifference = 64;
    return std::max({std::abs(pixel.red() - background.red()), std::abs(pixel.green() - background.green()),
                     std::abs(pixel.blue() - background.blue())}) >= visibleDifference;
}

// How many of the image's pixels stand out once it is laid over the background.
inline int pixelsStandingOut(const QImage &image, const QColor &background)
{
    const QImage shown = onBackground(image, background);
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            count += standsOut(shown.pixelColor(x, y), background) ? 1 : 0;
    return count;
}

} // namespace korvane::testing
