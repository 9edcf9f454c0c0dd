/*
 * Gives the tracing tests both ends of a round trip. TestPicture packs black pixels into bits and
 * View hands them to the tracer; RasteriseTracedOutline turns the outline that comes back into one
 * byte per pixel, to be compared with IsBlack. It works on the closed polygons of FlattenOutline,
 * in which curves are already cut into chords. Row 0 is the lowest row at both ends and whole
 * coordinates are pixel centres, so no offset is applied anywhere.
 */
#pragma once
// A one-bit picture for the tracing tests, drawn from text or filled by hand, and the
// rasterising of a traced outline back onto pixels.

#include "geometry/contourtrace.h"
#include "geometry/glyphpoint.h"
#include "geometry/quadsegment.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

class TestPicture {
public:
    // Rows are padded to whole 32-bit words: a width of 33 gives (33 + 31) / 32 = 2 words, a
    // stride of 8 bytes.
    TestPicture(int width, int height)
        : m_width(width), m_height(height), m_stride(size_t((width + 31) / 32) * 4), m_bits(m_stride * size_t(height), 0)
    {
    }
    // Rows of text, the first line the highest row; '#' black.
    static TestPicture FromArt(const std::vector<std::string>& art)
    {
        // The first line sets the width, so the art must not be empty and no later line may be
        // longer; shorter lines leave white pixels at their right.
        TestPicture p(int(art.front().size()), int(art.size()));
        for (size_t line = 0; line < art.size(); ++line)
            for (size_t x = 0; x < art[line].size(); ++x)
                if (art[line][x] == '#')
                    p.Set(int(x), int(art.size() - 1 - line));
        return p;
    }
    void Set(int x, int row, bool black = true)
    {
        // The leftmost pixel of a byte is its highest bit: x = 10 gives byte 1 and the mask 0x80
        // >> 2 = 0x20. Nothing is range-checked, so x and row must lie inside the picture.
        uint8_t& b = m_bits[size_t(row) * m_stride + size_t(x) / 8];
        const uint8_t mask = uint8_t(0x80 >> (x % 8));
        b = black ? uint8_t(b | mask) : uint8_t(b & ~mask);
    }
    void FillRect(int x0, int row0, int w, int h)
    {
        for (int r = row0; r < row0 + h; ++r)
            for (int x = x0; x < x0 + w; ++x)
                Set(x, r);
    }
    MonoBitmapView View() const { return {m_bits.data(), m_width, m_height, m_stride, 1}; }
    bool IsBlack(int x, int row) const { return View().IsBlack(x, row); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    int m_width;
    int m_height;
    // Must stay declared before m_bits, which is sized from it: members are initialised in the
    // order of their declaration.
    size_t m_stride;
    std::vector<uint8_t> m_bits;
};

// The contours of a traced outline (pixel units, points at pixel centres) flattened
// into closed polygons.
inline std::vector<std::vector<tagDBPOINT>> FlattenOutline(const std::vector<CGlyphPoint>& points)
{
    std::vector<std::vector<tagDBPOINT>> polygons;
    size_t start = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!points[i].IsContourEnd())
            continue;
        const size_t n = i - start + 1;
        std::vector<tagDBPOINT> poly;
        // Begin at an on-curve point.
        size_t first = start;
        while (first <= i && !points[first].IsOnCurve())
            ++first;
        // A contour without an on-curve point has no place to start the pen and is left out.
        if (first > i) {
            start = i + 1;
            continue;
        }
        // Counts from the first on-curve point and wraps round the contour: with start 4, first 6
        // and n 5, at(3) is point 4 and at(5) is point 6 again. The loop below runs to k = n for
        // this reason, which closes the polygon.
        auto at = [&](size_t k) { return points[start + (first - start + k) % n]; };
        tagDBPOINT pen{double(at(0).x), double(at(0).y)};
        poly.push_back(pen);
        for (size_t k = 1; k <= n; ++k) {
            const CGlyphPoint p = at(k);
            if (p.IsOnCurve()) {
                pen = {double(p.x), double(p.y)};
                poly.push_back(pen);
                continue;
            }
            const CGlyphPoint q = at(k + 1);
            tagDBPOINT end{double(q.x), double(q.y)};
            // Two control points in a row imply an on-curve point midway: (0, 0) and (4, 2) give
            // (2, 1). The second one then stays unread for the next round, whereas a real end
            // point is consumed by the ++k.
            if (!q.IsOnCurve())
                end = {(p.x + q.x) / 2.0, (p.y + q.y) / 2.0};
            else
                ++k;
            for (int s = 1; s <= 8; ++s) {
                const double t = s / 8.0;
                poly.push_back({(1 - t) * (1 - t) * pen.x + 2 * t * (1 - t) * p.x + t * t * end.x,
                                (1 - t) * (1 - t) * pen.y + 2 * t * (1 - t) * p.y + t * t * end.y});
            }
            pen = end;
        }
        polygons.push_back(std::move(poly));
        start = i + 1;
    }
    return polygons;
}

// Pixels covered by the outline traced through boundary pixel centres: a pixel is
// black when its centre lies inside (even-odd) or within half a pixel of an edge.
inline std::vector<uint8_t> RasteriseTracedOutline(const std::vector<CGlyphPoint>& points, int width, int height)
{
    std::vector<uint8_t> out(size_t(width) * size_t(height), 0);
    const auto polygons = FlattenOutline(points);
    for (int row = 0; row < height; ++row) {
        std::vector<double> crossings;
        const double y = row;
        for (const auto& poly : polygons)
            for (size_t k = 0; k + 1 < poly.size(); ++k) {
                const tagDBPOINT a = poly[k], b = poly[k + 1];
                // Counting only one end of an edge as on the row makes a contour passing through a
                // vertex there cross once: at row 5, the edge from 3 to 5 is skipped and the one
                // from 5 to 8 counts. Horizontal edges never pass, so the division is never by
                // zero.
                if ((a.y <= y) != (b.y <= y))
                    crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        std::sort(crossings.begin(), crossings.end());
        // The crossings of all contours share one sorted list, so an inner contour leaves a hole.
        // Crossings at 2.3 and 6.8 fill the pixels 3 to 6.
        for (size_t c = 0; c + 1 < crossings.size(); c += 2)
            for (int x = std::max(0, int(std::ceil(crossings[c]))); x <= std::min(width - 1, int(std::floor(crossings[c + 1]))); ++x)
                out[size_t(row) * size_t(width) + size_t(x)] = 1;
    }
    // This pass adds the rim, including strokes one pixel thick, whose outline runs there and back
    // and encloses nothing.
    for (const auto& poly : polygons)
        for (size_t k = 0; k + 1 < poly.size(); ++k) {
            const tagDBPOINT a = poly[k], b = poly[k + 1];
            const int x0 = std::max(0, int(std::floor(std::min(a.x, b.x))) - 1);
            const int x1 = std::min(width - 1, int(std::ceil(std::max(a.x, b.x))) + 1);
            const int y0 = std::max(0, int(std::floor(std::min(a.y, b.y))) - 1);
            const int y1 = std::min(height - 1, int(std::ceil(std::max(a.y, b.y))) + 1);
            const double lx = b.x - a.x, ly = b.y - a.y, len2 = lx * lx + ly * ly;
            for (int r = y0; r <= y1; ++r)
                for (int x = x0; x <= x1; ++x) {
                    // The nearest point of the edge is the projection clamped to its ends; an edge
                    // of no length counts as its single point.
                    double t = len2 > 0 ? ((x - a.x) * lx + (r - a.y) * ly) / len2 : 0.0;
                    t = std::clamp(t, 0.0, 1.0);
                    const double dx = a.x + t * lx - x, dy = a.y + t * ly - r;
                    if (dx * dx + dy * dy <= 0.25 + 1e-9)
                        out[size_t(r) * size_t(width) + size_t(x)] = 1;
                }
        }
    return out;
}
