#pragma once
// Pixel counts over screenshots of the whole-program tests: how much of a picture
// changed, how much of it shows a colour the program draws with, and the ink of the
// glyphs it shows.

#include <QImage>
#include <QRect>

#include <algorithm>
#include <vector>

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

// The dark pixels inside an area of a picture: the ink of glyphs drawn in black.
inline bool IsDark(QRgb pixel)
{
    return qGray(pixel) < 96;
}
inline int CountDark(const QImage& image, QRect area)
{
    area &= image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += IsDark(image.pixel(x, y));
    return n;
}

// The side of the largest square of dark pixels inside an area: a glyph's strokes
// are thin, a filled square drawn as a glyph is not.
inline int LargestDarkSquare(const QImage& image, QRect area)
{
    area &= image.rect();
    std::vector<int> above(size_t(std::max(0, area.width()) + 1), 0), row(above.size(), 0);
    int best = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const size_t i = size_t(x - area.left()) + 1;
            row[i] = IsDark(image.pixel(x, y)) ? std::min({above[i], above[i - 1], row[i - 1]}) + 1 : 0;
            best = std::max(best, row[i]);
        }
        std::swap(above, row);
    }
    return best;
}

} // namespace screenpixels
