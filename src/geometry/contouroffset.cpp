/*
 * Shifts the points of closed contours sideways by separate horizontal and vertical distances and
 * can then map the result back into the box it had before. OffsetSelectedContours drives the work:
 * it measures the old box, builds a new point list contour by contour, swaps it in, then measures
 * again and scales. Each qualifying contour is stripped of repeated points and passed corner by
 * corner to OffsetCorner, which crosses the shifted lines of the two edges meeting there. The old
 * box has to be measured before the swap, because nothing else keeps the earlier extent. No state
 * outlives a call.
 */
#include "geometry/contouroffset.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/numbers.h"

namespace {

// The corner may move at most this many times the distance from the shifted point of
// the second edge, per coordinate, so that a sharp spike does not shoot out.
constexpr double kCornerReachFactor = 3.0;
// A new box narrower than this keeps the scale 1.
constexpr double kDegenerateBoxWidth = 1e-6;

// One unselected point disqualifies the whole contour, so a partly selected contour is left out of
// the offset, the box and the scaling alike.
bool IsContourSelected(const std::vector<CGlyphPoint>& outline, int first, int last)
{
    for (int i = first; i <= last; ++i)
        if (!(outline[size_t(i)].flags & kPointSelected))
            return false;
    return true;
}

// Calls visit(first, last) for every contour closed by an end flag.
template <class Visit>
void ForEachClosedContour(const std::vector<CGlyphPoint>& outline, Visit visit)
{
    // The length is read once, so visit may change coordinates but must not add or remove points.
    const int n = int(outline.size());
    int first = 0;
    for (int i = 0; i < n; ++i) {
        if (outline[size_t(i)].IsContourEnd()) {
            visit(first, i);
            // A new contour begins right after an end flag; the start flag is not consulted.
            // Points after the last end flag are never visited.
            first = i + 1;
        }
    }
}

// Limits v to within reach of centre by the integer part of their difference.
double LimitReach(double v, double centre, double reach)
{
    // The difference loses its fraction before the test. With reach 30, a difference of 30.9
    // becomes 30 and v passes unchanged, while 31.0 is cut back to centre + 30.
    const int32_t diff = kvnum::Truncate(v - centre);
    if (diff > reach)
        return centre + reach;
    if (diff < -reach)
        return centre - reach;
    return v;
}

// Scales about newMin and then shifts newMin onto oldMin. With an old box of 100..500 and a new
// one of 90..510 the scale is 400/420: v = 510 gives 90 + 400 = 490, then 490 + 100 - 90 = 500,
// and v = 90 gives 100.
int16_t ScaleCoordinate(int32_t v, int32_t oldMin, int32_t newMin, double scale)
{
    // The 64-bit sum keeps oldMin and newMin from overflowing when they lie far apart in the
    // 32-bit range.
    const int64_t mapped = int64_t(oldMin) + kvnum::Round(double(newMin) + (double(v) - double(newMin)) * scale)
                           - int64_t(newMin);
    return kvnum::TruncateClamped<int16_t>(double(mapped));
}

} // namespace

KvShiftedCornerEdges ShiftCornerEdges(const CGlyphPoint& p, const CGlyphPoint& c, const CGlyphPoint& n, double d)
{
    KvShiftedCornerEdges e;
    // Differences of 16-bit coordinates are exact in 32 bits.
    e.dx1 = int32_t(c.x) - p.x;
    e.dy1 = int32_t(c.y) - p.y;
    e.dx2 = int32_t(n.x) - c.x;
    e.dy2 = int32_t(n.y) - c.y;
    const double theta1 = (e.dx1 == 0 && e.dy1 == 0) ? 0.0 : std::atan2(double(e.dy1), double(e.dx1));
    const double theta2 = (e.dx2 == 0 && e.dy2 == 0) ? 0.0 : std::atan2(double(e.dy2), double(e.dx2));
    // (-sin, cos) is the unit normal to the left of the edge. An edge going straight up has the
    // angle 90°, so d = 10 moves p by -10 in x and leaves y as it was.
    e.ax = p.x - std::sin(theta1) * d;
    e.ay = p.y + std::cos(theta1) * d;
    e.bx = c.x - std::sin(theta2) * d;
    e.by = c.y + std::cos(theta2) * d;
    return e;
}

void OffsetCorner(const CGlyphPoint& p, const CGlyphPoint& c, const CGlyphPoint& n, double d, double& outX,
                  double& outY)
{
    const double reach = std::fabs(kCornerReachFactor * d);
    // A on the first edge's line shifted d to its left, B on the second edge's.
    const KvShiftedCornerEdges e = ShiftCornerEdges(p, c, n, d);
    const int32_t dx1 = e.dx1, dy1 = e.dy1, dx2 = e.dx2, dy2 = e.dy2;
    const double ax = e.ax, ay = e.ay, bx = e.bx, by = e.by;

    double x = 0.0, y = 0.0;
    if (dx1 == 0) {
        if (dx2 == 0) {
            outX = bx;
            outY = by;
            return;
        }
        // A vertical first edge has no slope, so its shifted line gives x and the second edge's
        // line gives y there. This x needs no limit: p.x equals c.x, so ax and bx each lie within
        // |d| of c.x and at most 2·|d| apart.
        x = ax;
        y = by + double(dy2) / double(dx2) * (ax - bx);
    } else if (dx2 == 0) {
        x = bx;
        y = ay + double(dy1) / double(dx1) * (bx - ax);
    } else {
        const double m1 = double(dy1) / double(dx1), m2 = double(dy2) / double(dx2);
        // Equal slopes also cover a path that turns straight back on itself. Lines that are only
        // nearly parallel go on to the crossing, where the reach limit holds them.
        if (m1 == m2) {
            outX = bx;
            outY = by;
            return;
        }
        // Solves ay + m1·(x - ax) = by + m2·(x - bx) for x. For p (0,0), c (100,0), n (200,100)
        // and d = 10, A is (0,10) and B about (92.93,7.07), which gives x ≈ 95.86 and y ≈ 10.
        x = (m1 * ax + (by - ay) - m2 * bx) / (m1 - m2);
        y = (x - bx) * m2 + by;
        x = LimitReach(x, bx, reach);
    }
    // y keeps the value of the unlimited crossing, limited on its own.
    outX = x;
    outY = LimitReach(y, by, reach);
}

void OffsetContourPoint(const std::vector<CGlyphPoint>& contour, int32_t xOffsetFontUnits,
                        int32_t yOffsetFontUnits, std::vector<CGlyphPoint>& out)
{
    const size_t n = contour.size();
    for (size_t i = 0; i < n; ++i) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping at i = 0, where the
        // neighbour is the last point.
        const CGlyphPoint& p = contour[(i + n - 1) % n];
        const CGlyphPoint& c = contour[i];
        const CGlyphPoint& next = contour[(i + 1) % n];
        double x = c.x, y = c.y, unused = 0.0;
        // Each distance gets its own corner calculation, of which only one coordinate is kept. A
        // distance of 0 leaves that coordinate at its original value.
        if (xOffsetFontUnits != 0)
            OffsetCorner(p, c, next, xOffsetFontUnits, x, unused);
        if (yOffsetFontUnits != 0)
            OffsetCorner(p, c, next, yOffsetFontUnits, unused, y);
        out.emplace_back(kvnum::RoundToInt16(x), kvnum::RoundToInt16(y), c.flags);
    }
}

int OffsetContour(const std::vector<CGlyphPoint>& outline, int32_t xOffsetFontUnits, int32_t yOffsetFontUnits,
                  int first, int last, std::vector<CGlyphPoint>& out)
{
    if (xOffsetFontUnits == 0 && yOffsetFontUnits == 0)
        return 0;
    if (first < 0 || last >= int(outline.size()) || first > last)
        return 0;
    // Repeated points have no edge direction; drop them, and with them any curve they
    // ended (the point kept before becomes on-curve).
    std::vector<CGlyphPoint> cleaned;
    cleaned.push_back(outline[size_t(first)]);
    for (int i = first + 1; i <= last; ++i) {
        const CGlyphPoint& q = outline[size_t(i)];
        const CGlyphPoint& before = outline[size_t(i - 1)];
        const CGlyphPoint& start = outline[size_t(first)];
        const bool repeatsBefore = q.x == before.x && q.y == before.y;
        // A last point lying on the start would make the closing edge zero length, so it is
        // dropped as well.
        const bool closesOnStart = i == last && q.x == start.x && q.y == start.y;
        if (repeatsBefore || closesOnStart) {
            cleaned.back().flags |= kPointOnCurve;
            continue;
        }
        cleaned.push_back(q);
    }
    // Nothing has been appended to out yet, so the caller can still copy the original contour
    // after a 0.
    if (cleaned.size() < 3)
        return 0;
    // The dropped point may have been the one carrying the end flag; without it the contour would
    // run into the next one.
    cleaned.back().flags |= kPointContourEnd;
    OffsetContourPoint(cleaned, xOffsetFontUnits, yOffsetFontUnits, out);
    return 1;
}

void GetSelectionBoundingBox(const std::vector<CGlyphPoint>& outline, int32_t& minX, int32_t& maxX,
                             int32_t& minY, int32_t& maxY, int32_t selectedOnly)
{
    // The inverted limits let the first point visited set both ends of each range.
    minX = minY = std::numeric_limits<int32_t>::max();
    maxX = maxY = std::numeric_limits<int32_t>::min();
    ForEachClosedContour(outline, [&](int first, int last) {
        if (selectedOnly && !IsContourSelected(outline, first, last))
            return;
        for (int i = first; i <= last; ++i) {
            const CGlyphPoint& q = outline[size_t(i)];
            minX = std::min<int32_t>(minX, q.x);
            maxX = std::max<int32_t>(maxX, q.x);
            minY = std::min<int32_t>(minY, q.y);
            maxY = std::max<int32_t>(maxY, q.y);
        }
    });
}

void ScaleContourToBox(std::vector<CGlyphPoint>& outline, int32_t oldMinX, int32_t oldMaxX, int32_t oldMinY,
                       int32_t oldMaxY, int32_t newMinX, int32_t newMaxX, int32_t newMinY, int32_t newMaxY,
                       int32_t scaleX, int32_t scaleY, int32_t selectedOnly)
{
    // Widths in doubles: an empty box spans the whole 32-bit range.
    const double newWidth = double(newMaxX) - double(newMinX);
    const double newHeight = double(newMaxY) - double(newMinY);
    // With no qualifying contour newWidth is negative, so this test also catches the empty box.
    // With scale 1 the points are only moved from newMin to oldMin.
    const double sx = newWidth < kDegenerateBoxWidth ? 1.0 : (double(oldMaxX) - double(oldMinX)) / newWidth;
    const double sy = newHeight < kDegenerateBoxWidth ? 1.0 : (double(oldMaxY) - double(oldMinY)) / newHeight;
    ForEachClosedContour(outline, [&](int first, int last) {
        if (selectedOnly && !IsContourSelected(outline, first, last))
            return;
        for (int i = first; i <= last; ++i) {
            CGlyphPoint& q = outline[size_t(i)];
            if (scaleX)
                q.x = ScaleCoordinate(q.x, oldMinX, newMinX, sx);
            if (scaleY)
                q.y = ScaleCoordinate(q.y, oldMinY, newMinY, sy);
        }
    });
}

int OffsetSelectedContours(ContourOffsetRequest request)
{
    if (!request.outline)
        return 0;
    std::vector<CGlyphPoint>& outline = *request.outline;
    int32_t oldMinX = 0, oldMaxX = 0, oldMinY = 0, oldMaxY = 0;
    if (request.keepBox)
        GetSelectionBoundingBox(outline, oldMinX, oldMaxX, oldMinY, oldMaxY, request.selectedOnly);

    // The result goes into a separate list because a cleaned contour can be shorter, which would
    // shift the indices of the contours still to come.
    std::vector<CGlyphPoint> rebuilt;
    rebuilt.reserve(outline.size());
    int taken = 0;
    const int n = int(outline.size());
    int first = 0;
    while (first < n) {
        int last = first;
        while (last < n && !outline[size_t(last)].IsContourEnd())
            ++last;
        if (last == n) {
            // An open run after the last contour (a contour being drawn) stays as it is.
            rebuilt.insert(rebuilt.end(), outline.begin() + first, outline.end());
            break;
        }
        const bool qualifies = !request.selectedOnly || IsContourSelected(outline, first, last);
        if (qualifies)
            taken = 1;
        // OffsetContour runs only for qualifying contours, and a return of 0 means it appended
        // nothing. Either way each closed contour enters rebuilt once, in its original order.
        if (!qualifies
            || !OffsetContour(outline, request.xOffsetFontUnits, request.yOffsetFontUnits, first, last, rebuilt))
            rebuilt.insert(rebuilt.end(), outline.begin() + first, outline.begin() + last + 1);
        first = last + 1;
    }
    if (!rebuilt.empty())
        outline.swap(rebuilt);

    if (request.keepBox) {
        int32_t newMinX = 0, newMaxX = 0, newMinY = 0, newMaxY = 0;
        // The offset points keep their flags, so the same contours qualify here as in the first
        // measurement and the two boxes can be compared.
        GetSelectionBoundingBox(outline, newMinX, newMaxX, newMinY, newMaxY, request.selectedOnly);
        ScaleContourToBox(outline, oldMinX, oldMaxX, oldMinY, oldMaxY, newMinX, newMaxX, newMinY, newMaxY,
                          request.keepWidth, request.keepHeight, request.selectedOnly);
    }
    return taken;
}
