/*
 * Draws lines, shapes and stamps into a one-bit picture by setting single pixels. All drawing ends
 * in Plot, which clips to the picture and turns black or white into the right bit value. Lines
 * stamp a disc along the points of IntegerLinePoints, and polylines, polygon outlines and curves
 * are built from such lines, while rectangles and ellipses test each pixel of their box instead.
 * Which bit value is dark is read once, when the painter is made, so the picture's colours must
 * not be swapped while a painter is in use.
 */
#include "bitmap/monoraster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

KvStamp KvStamp::Disc(int diameter)
{
    KvStamp stamp;
    // The pattern has 16 rows of 16 bits, so larger pens are drawn as 16.
    stamp.size = std::clamp(diameter, 1, 16);
    const double radius = stamp.size / 2.0;
    for (int row = 0; row < stamp.size; ++row)
        for (int x = 0; x < stamp.size; ++x) {
            // Distances run between pixel centres, hence the halves. With diameter 4 a corner
            // pixel is at 1.5, 1.5 and 4.5 exceeds 4, so the four corners drop out and 12 pixels
            // remain; with diameter 3 the corners give 2 against 2.25 and stay.
            const double dx = x + 0.5 - radius, dy = row + 0.5 - radius;
            if (dx * dx + dy * dy <= radius * radius)
                stamp.rows[size_t(row)] |= uint16_t(1u << x);
        }
    return stamp;
}

KvStamp KvStamp::Square(int size)
{
    KvStamp stamp;
    stamp.size = std::clamp(size, 1, 16);
    // The shift is done in 32 bits, so size 16 gives 0xFFFF rather than overflowing; size 3 gives
    // 7.
    for (int row = 0; row < stamp.size; ++row)
        stamp.rows[size_t(row)] = uint16_t((1u << stamp.size) - 1);
    return stamp;
}

std::vector<QPoint> IntegerLinePoints(QPoint a, QPoint b, bool fourConnected)
{
    const int dx = std::abs(b.x() - a.x()), dy = std::abs(b.y() - a.y());
    const bool alongX = dx > dy;
    // Step from the end with the smaller coordinate on the long axis.
    if (alongX ? b.x() < a.x() : b.y() < a.y())
        std::swap(a, b);
    // After the swap the points may run from b to a. A line therefore covers the same pixels
    // whichever end it was drawn from, but callers cannot rely on the order.
    const int longExtent = alongX ? dx : dy, shortExtent = alongX ? dy : dx;
    const int sideStep = alongX ? (b.y() > a.y() ? 1 : -1) : (b.x() > a.x() ? 1 : -1);
    std::vector<QPoint> points;
    points.reserve(size_t(longExtent) * (fourConnected ? 2 : 1) + 1);
    int x = a.x(), y = a.y();
    points.push_back({x, y});
    // From (0, 0) to (4, 2) the error starts at 2 and goes 0, -2 (side step, back to 2), 0, -2
    // (side step), giving (1, 0), (2, 1), (3, 1), (4, 2). The short extent never exceeds the long
    // one, so one correction per step is enough and the last point is exactly the far end.
    int error = longExtent / 2;
    for (int i = 0; i < longExtent; ++i) {
        if (alongX)
            ++x;
        else
            ++y;
        error -= shortExtent;
        if (error < 0) {
            if (alongX)
                y += sideStep;
            else
                x += sideStep;
            error += longExtent;
        }
        // The corner has the old long coordinate and the new short one. On a straight step it
        // repeats the previous point, so the list can hold duplicates.
        if (fourConnected)
            points.push_back(alongX ? QPoint(x - 1, y) : QPoint(x, y - 1));
        points.push_back({x, y});
    }
    return points;
}

KvMonoPainter::KvMonoPainter(CDib& picture) : m_picture(picture)
{
    // An unsuitable picture turns Plot into a no-op, which is how the other drawing methods come
    // to draw nothing.
    m_ok = !picture.IsEmpty() && picture.BitCount() == 1;
    if (m_ok)
        m_zeroDark = picture.IsZeroDark();
}

void KvMonoPainter::Plot(int x, int y, bool black)
{
    if (!m_ok || x < 0 || y < 0 || x >= m_picture.Width() || y >= m_picture.AbsHeight())
        return;
    if (black)
        m_picture.SetBlack(x, y, m_zeroDark);
    else
        m_picture.SetWhite(x, y, m_zeroDark);
}

void KvMonoPainter::Stamp(const KvStamp& stamp, int x, int y, bool black)
{
    // The halves are rounded down: at x = 10 a stamp of size 3 covers 9 to 11 and one of size 4
    // covers 8 to 11.
    const int left = x - stamp.size / 2, bottom = y - stamp.size / 2;
    for (int row = 0; row < stamp.size; ++row)
        for (int column = 0; column < stamp.size; ++column)
            if (stamp.IsSet(column, row))
                Plot(left + column, bottom + row, black);
}

void KvMonoPainter::StampAlongLine(const KvStamp& stamp, QPoint from, QPoint to, bool black, bool fourConnected)
{
    for (const QPoint& p : IntegerLinePoints(from, to, fourConnected))
        Stamp(stamp, p.x(), p.y(), black);
}

void KvMonoPainter::Line(QPoint from, QPoint to, int width, bool black)
{
    StampAlongLine(KvStamp::Disc(std::max(1, width)), from, to, black, false);
}

void KvMonoPainter::Polyline(std::span<const QPoint> points, int width, bool black)
{
    // A single point has no segment, so it is drawn as a line onto itself, which gives one dot of
    // the pen. An empty list draws nothing.
    if (points.size() == 1)
        Line(points[0], points[0], width, black);
    for (size_t i = 1; i < points.size(); ++i)
        Line(points[i - 1], points[i], width, black);
}

namespace {

// The inside-frame shapes share this walk: every pixel of the box is in the shape,
// in its outline or in its inside, by a membership test of (x, y, inset).
template <typename Inside>
void FillFramedShape(KvMonoPainter& painter, QPoint c0, QPoint c1, int penWidth, bool black, KvShapeFill fill,
                     Inside inside)
{
    const int left = std::min(c0.x(), c1.x()), right = std::max(c0.x(), c1.x());
    const int bottom = std::min(c0.y(), c1.y()), top = std::max(c0.y(), c1.y());
    const int pen = std::max(1, penWidth);
    for (int y = bottom; y < top; ++y)
        for (int x = left; x < right; ++x) {
            if (!inside(x, y, 0))
                continue;
            // A pixel that leaves the shape when it is shrunk by the pen belongs to the outline. A
            // pen of half the box or more leaves no interior, so the whole shape is inked. With a
            // plain outline the interior pixels keep what they had.
            const bool interior = inside(x, y, pen);
            if (!interior)
                painter.Plot(x, y, black);
            else if (fill == KvShapeFill::Solid)
                painter.Plot(x, y, black);
            else if (fill == KvShapeFill::OutlineOtherInside)
                painter.Plot(x, y, !black);
        }
}

}   // namespace

void KvMonoPainter::Rectangle(QPoint c0, QPoint c1, int penWidth, bool black, KvShapeFill fill)
{
    const int left = std::min(c0.x(), c1.x()), right = std::max(c0.x(), c1.x());
    const int bottom = std::min(c0.y(), c1.y()), top = std::max(c0.y(), c1.y());
    // Corners (2, 2) and (7, 6) cover columns 2 to 6 and rows 2 to 5; with a pen of 1 the interior
    // is columns 3 to 5 and rows 3 to 4.
    FillFramedShape(*this, c0, c1, penWidth, black, fill, [&](int x, int y, int inset) {
        return x >= left + inset && x < right - inset && y >= bottom + inset && y < top - inset;
    });
}

void KvMonoPainter::Ellipse(QPoint c0, QPoint c1, int penWidth, bool black, KvShapeFill fill)
{
    const int left = std::min(c0.x(), c1.x()), right = std::max(c0.x(), c1.x());
    const int bottom = std::min(c0.y(), c1.y()), top = std::max(c0.y(), c1.y());
    const double cx = (left + right) / 2.0, cy = (bottom + top) / 2.0;
    const double rx = (right - left) / 2.0, ry = (top - bottom) / 2.0;
    FillFramedShape(*this, c0, c1, penWidth, black, fill, [&](int x, int y, int inset) {
        const double ax = rx - inset, ay = ry - inset;
        // A half axis shrunk to zero would divide by zero, and a negative one would square to a
        // positive value and bring pixels back inside.
        if (ax <= 0 || ay <= 0)
            return false;
        const double u = (x + 0.5 - cx) / ax, v = (y + 0.5 - cy) / ay;
        return u * u + v * v <= 1.0;
    });
}

void KvMonoPainter::Polygon(std::span<const QPoint> vertices, int penWidth, bool black, KvShapeFill fill)
{
    if (vertices.empty())
        return;
    // The filling comes first and the outline is drawn over it, so the outline keeps its colour
    // where they overlap. Fewer than three vertices have no inside and give just the line.
    if (fill != KvShapeFill::Outline && vertices.size() >= 3) {
        const bool inkInside = fill == KvShapeFill::Solid ? black : !black;
        int yMin = vertices[0].y(), yMax = yMin;
        for (const QPoint& v : vertices) {
            yMin = std::min(yMin, v.y());
            yMax = std::max(yMax, v.y());
        }
        // Rows outside the picture are cut off here, which spares the edge tests for them.
        yMin = std::max(yMin, 0);
        yMax = std::min(yMax, m_picture.AbsHeight() - 1);
        std::vector<double> crossings;
        for (int y = yMin; y <= yMax; ++y) {
            crossings.clear();
            // The modulo adds the edge from the last vertex back to the first. A horizontal edge
            // passes neither half of the test, so the division never meets a zero height.
            for (size_t i = 0; i < vertices.size(); ++i) {
                const QPoint a = vertices[i], b = vertices[(i + 1) % vertices.size()];
                // Half-open in y, so a vertex between two edges counts once.
                if ((a.y() <= y && y < b.y()) || (b.y() <= y && y < a.y()))
                    crossings.push_back(a.x() + double(y - a.y()) * (b.x() - a.x()) / double(b.y() - a.y()));
            }
            std::sort(crossings.begin(), crossings.end());
            // The sorted crossings are taken in pairs, entering and leaving. Crossings at 2.5 and
            // 6 fill x = 3, 4 and 5.
            for (size_t i = 0; i + 1 < crossings.size(); i += 2)
                for (int x = int(std::ceil(crossings[i])); x < crossings[i + 1]; ++x)
                    Plot(x, y, inkInside);
        }
    }
    std::vector<QPoint> closed(vertices.begin(), vertices.end());
    closed.push_back(vertices[0]);
    Polyline(closed, penWidth, black);
}

void KvMonoPainter::Bezier(const std::array<QPoint, 4>& p, int width, bool black)
{
    double length = 0;
    for (size_t i = 1; i < 4; ++i)
        length += std::hypot(double(p[i].x() - p[i - 1].x()), double(p[i].y() - p[i - 1].y()));
    // The control polygon is at least as long as the curve, so half its length in steps keeps the
    // pieces short: a length of 30 gives 15 steps. The lower bound avoids dividing by zero when
    // all four points coincide; the upper one limits the work for huge curves.
    const int steps = std::clamp(int(length / 2.0), 1, 4096);
    std::vector<QPoint> points;
    points.reserve(size_t(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps, s = 1 - t;
        const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
        const double x = b0 * p[0].x() + b1 * p[1].x() + b2 * p[2].x() + b3 * p[3].x();
        const double y = b0 * p[0].y() + b1 * p[1].y() + b2 * p[2].y() + b3 * p[3].y();
        const QPoint q(int(std::lround(x)), int(std::lround(y)));
        // Neighbouring steps can round to the same pixel, which need not be stamped twice. At
        // least one point remains, so a curve shrunk to a point still gives a dot.
        if (points.empty() || points.back() != q)
            points.push_back(q);
    }
    Polyline(points, width, black);
}
