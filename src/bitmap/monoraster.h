#pragma once
// Drawing on one-bit pictures: the strokes, shapes and stamps of the bitmap editor's
// tools, written straight into a CDib's bits.
//
// The rules, so that a test can say which pixels a gesture gives (coordinates are
// image pixels: x from the left, y the bit-array row, 0 at the bottom):
// - A stamp is an n x n pattern; stamped at (x, y) its corner pixel 0, 0 lands on
//   (x - n/2, y - n/2) and only its set pixels change the picture.
// - A line of width w stamps the disc of diameter w (the pixels of the w x w square
//   whose centres lie within w/2 of the square's centre) on every pixel of the
//   8-connected path between its ends, both ends included.
// - Rectangles and ellipses are inside-frame shapes between two corners with the
//   high edges excluded: x0..x1-1 by y0..y1-1. A pixel belongs to the ellipse when its
//   centre lies inside it; the outline of width w is the part of the shape outside the
//   same shape shrunk by w on every side.
// - Polygons are filled by the alternate rule with their vertices at pixel centres
//   (a pixel is in when its centre is, an edge's low side counting as in), and their
//   outline is the closed line through the vertices.
// - Cubic curves are flattened into straight pieces of at most two pixels.
// Pixels beyond the picture are skipped. Plain code: no display involved.

#include "document/dib.h"

#include <QPoint>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// An n x n one-bit pattern (n at most 16), row 0 the lowest row of its footprint and
// bit i of a row pixel x = i.
struct KvStamp {
    int size = 0;
    std::array<uint16_t, 16> rows{};

    bool IsSet(int x, int row) const { return (rows[size_t(row)] >> x) & 1u; }
    // The round pen tip of a line of the width.
    static KvStamp Disc(int diameter);
    static KvStamp Square(int size);
};

// How a closed shape is filled: its outline only, the outline with the inside in the
// other colour, or solid.
enum class KvShapeFill { Outline = 0, OutlineOtherInside = 1, Solid = 2 };

class KvMonoPainter {
public:
    // The picture must be one bit per pixel; otherwise nothing is drawn.
    explicit KvMonoPainter(CDib& picture);

    void Plot(int x, int y, bool black);
    void Stamp(const KvStamp& stamp, int x, int y, bool black);
    // The stamp at every point of the integer line from (x0, y0) to (x1, y1); with
    // fourConnected also at the corner before each step, so that a diagonal step
    // leaves no gap between two stamps that touch only at their corners.
    void StampAlongLine(const KvStamp& stamp, QPoint from, QPoint to, bool black, bool fourConnected);
    void Line(QPoint from, QPoint to, int width, bool black);
    void Polyline(std::span<const QPoint> points, int width, bool black);
    void Rectangle(QPoint corner0, QPoint corner1, int penWidth, bool black, KvShapeFill fill);
    void Ellipse(QPoint corner0, QPoint corner1, int penWidth, bool black, KvShapeFill fill);
    void Polygon(std::span<const QPoint> vertices, int penWidth, bool black, KvShapeFill fill);
    void Bezier(const std::array<QPoint, 4>& points, int width, bool black);

private:
    bool m_ok = false;
    bool m_zeroDark = false;
    CDib& m_picture;
};

// The points of the integer line from a to b: the longer axis is stepped one unit at
// a time from the end with the smaller coordinate on it, the error starting at half
// the longer extent. With fourConnected every step is preceded by its corner point.
std::vector<QPoint> IntegerLinePoints(QPoint a, QPoint b, bool fourConnected);
