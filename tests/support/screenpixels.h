#pragma once
// Pixel counts over screenshots of the whole-program tests: how much of a picture
// changed, and how much of it shows a colour the program draws with.

#include <QImage>
#include <QRect>

namespace screenpixels {

// How many pixels of two pictures of one place differ; -1 when their sizes do.
inline int Differing(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The pixels of exactly one colour inside an area of a picture.
inline int CountColour(const QImage& image, QRect area, QRgb colour)
{
    area &= image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

} // namespace screenpixels
