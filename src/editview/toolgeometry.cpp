/*
 * Geometry for the editing tools: limiting and snapping coordinates, loading a font's glyph as
 * contours, bending a contour's segment, and drawing outlines scaled into a cell. The functions
 * keep no state between calls and work on the arrays passed in. In these, flags mark where a
 * contour starts and ends, off-curve points are quadratic controls, and two neighbouring controls
 * imply an on-curve point halfway between them.
 */
#include "editview/toolgeometry.h"

#include "document/contourops.h"
#include "editview/outlinepath.h"
#include "fontfile/installedfontglyphs.h"
#include "framework/canvas.h"
#include "geometry/contourpath.h"
#include "platform/installedfonts.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A zoom-history entry counts as passed once the new zoom is within 5 % above it.
constexpr double kZoomHistorySlack = 1.05;
// Below this, 2t(1 − t) is too small to solve for the control point: the grab lies
// at an end of the curve, where any pointer offset would be magnified without bound.
constexpr double kMinCurveWeight = 1e-3;

} // namespace

bool IsCoordinateInEditRange(int32_t v)
{
    return v >= -kEditRangeLimit && v <= kEditRangeLimit;
}

bool IsWithinEditRange(int32_t x, int32_t y)
{
    return IsCoordinateInEditRange(x) && IsCoordinateInEditRange(y);
}

int32_t ClampToEditRange(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, -kEditRangeLimit, kEditRangeLimit));
}

QPoint SnapToEightDirections(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Widened first, since the difference of two 32-bit coordinates may not fit in 32 bits.
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    if (dx == 0 || dy == 0)
        return {x1, y1};
    // The angle runs from -180 to 180 degrees, and each direction owns the 45 degrees centred on
    // it.
    const double f = std::atan2(double(dy), double(dx)) * 180.0 / std::numbers::pi;
    auto diagonal = [&](int64_t m, int sx, int sy) {
        return QPoint(int(std::clamp<int64_t>(x0 + sx * m, INT32_MIN, INT32_MAX)),
                      int(std::clamp<int64_t>(y0 + sy * m, INT32_MIN, INT32_MAX)));
    };
    if ((f >= -22.5 && f < 22.5) || f >= 157.5 || f < -157.5)
        return {x1, y0};
    if ((f >= 67.5 && f < 112.5) || (f >= -112.5 && f < -67.5))
        return {x0, y1};
    // A diagonal uses the longer of the two offsets for both axes: from (0, 0), a pointer at (10,
    // 7) lies at about 35 degrees and gives (10, 10).
    if (f >= 22.5 && f < 67.5)
        return diagonal(std::max(dx, dy), 1, 1);
    if (f >= 112.5 && f < 157.5)
        return diagonal(std::max(dy, -dx), -1, 1);
    if (f >= -157.5 && f < -112.5)
        return diagonal(std::max(-dx, -dy), -1, -1);
    // Only -67.5 to -22.5 degrees is left, where dx is positive and dy negative.
    return diagonal(std::max(dx, -dy), 1, -1);
}

void TrimZoomHistory(std::vector<double>& history, double zoom)
{
    // Works back from the newest entry and stops at the first one kept: with 1, 2, 4 and a zoom of
    // 2.05, 4 and 2 (limit 2.1) go and 1 stays.
    while (!history.empty() && zoom <= history.back() * kZoomHistorySlack)
        history.pop_back();
}

std::pair<QString, QString> FormatCursorPosition(int32_t x, int32_t y)
{
    return {QStringLiteral("X=%1").arg(x), QStringLiteral("Y=%1").arg(y)};
}

bool LoadOutlineFromFont(const KvFontFace& face, uint32_t codePoint, uint32_t variationSelector,
                         std::vector<CGlyphPoint>& out)
{
    out.clear();
    const uint16_t glyph = GetGlyphIndexDirectWrite(&face, codePoint, variationSelector);
    if (glyph == 0xFFFF)
        return false;
    const std::optional<KvGlyphOutline> outline = face.Outline(glyph);
    if (!outline)
        return false;
    size_t first = 0;
    for (const uint16_t endIndex : outline->contourEnds) {
        // Contour ends are inclusive indices that must rise and stay within the points. On a
        // violation the output is emptied, so the caller never receives part of a glyph.
        if (endIndex >= outline->points.size() || endIndex < first) {
            out.clear();
            return false;
        }
        const size_t contourStart = out.size();
        for (size_t i = first; i <= endIndex; ++i) {
            const KvOutlinePoint& p = outline->points[i];
            if (p.kind == KvOutlinePoint::Cubic) {
                out.clear();
                return false;
            }
            out.emplace_back(int32_t(p.x), int32_t(p.y), int32_t(p.kind == KvOutlinePoint::OnCurve ? kPointOnCurve : 0));
        }
        first = size_t(endIndex) + 1;
        if (out.size() == contourStart)
            continue;
        // Each contour starts on an on-curve point, as the editor's contours do.
        const size_t count = out.size() - contourStart;
        // A value equal to count means that no on-curve point was found.
        size_t onCurve = count;
        for (size_t k = 0; k < count; ++k) {
            if (out[contourStart + k].IsOnCurve()) {
                onCurve = k;
                break;
            }
        }
        // Off A, on B, off C becomes B, C, A, which is the same closed contour. With no on-curve
        // point the order is left alone.
        if (onCurve != count && onCurve != 0)
            std::rotate(out.begin() + ptrdiff_t(contourStart), out.begin() + ptrdiff_t(contourStart + onCurve),
                        out.end());
        // Drops a last point that merely repeats the first, as closing is implied by the end flag;
        // at least three points remain.
        if (out.size() - contourStart > 3 && out.back().IsOnCurve() && out.back().x == out[contourStart].x
            && out.back().y == out[contourStart].y)
            out.pop_back();
        // Flags are set last because the rotation and the removal above would displace or lose
        // them.
        out[contourStart].flags |= kPointContourStart;
        out.back().flags |= kPointContourEnd;
    }
    return true;
}

bool IsContourInsideContour(const std::vector<CGlyphPoint>& points, int sA, int eA, int sB, int eB)
{
    const int n = int(points.size());
    if (sA < 0 || eA >= n || sA > eA || sB < 0 || eB >= n || sB > eB)
        return false;
    const KvRegion a = CreateContourRegion(points, sA, eA);
    const KvRegion b = CreateContourRegion(points, sB, eB);
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    // B lies inside A when intersecting with A takes nothing away from B, so two contours with
    // equal regions count as inside each other.
    const KvRegion both = a.Intersected(b);
    return !both.IsEmpty() && both == b;
}

namespace {

// Wraps from a contour's end to its start. The last point of an open contour at the end of the
// array returns its own index, which DragContourLine takes as having no segment to drag.
int NextInContour(const std::vector<CGlyphPoint>& pts, int i)
{
    if (pts[size_t(i)].IsContourEnd())
        return FindContourStart(pts, i);
    return i + 1 < int(pts.size()) ? i + 1 : i;
}

struct DPt {
    double x;
    double y;
};

DPt Pos(const CGlyphPoint& p)
{
    return {double(p.x), double(p.y)};
}

DPt Mid(const CGlyphPoint& a, const CGlyphPoint& b)
{
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}

int16_t Moved(int16_t v, int d)
{
    return int16_t(ClampToEditRange(int64_t(v) + d));
}

} // namespace

// Offsets are applied to the points in reference and written to glyph, so repeated calls during
// one drag do not add up. The two arrays must match in size, and k is the point at which the
// dragged segment begins.
bool DragContourLine(std::vector<CGlyphPoint>& glyph, std::vector<CGlyphPoint>& reference, int k, int side,
                     double t, QPoint start, QPoint mouse)
{
    const int n0 = int(reference.size());
    if (k < 0 || k >= n0 || glyph.size() != reference.size() || !std::isfinite(t))
        return false;
    const std::vector<CGlyphPoint> before = glyph;
    const int dx = mouse.x() - start.x(), dy = mouse.y() - start.y();
    int n = NextInContour(reference, k);
    if (n == k)
        return false;
    bool inserted = false;
    if (reference[size_t(k)].IsOnCurve() && reference[size_t(n)].IsOnCurve()) {
        // A line stays a line until the pointer has moved more than one unit on either axis, so a
        // mere click inserts nothing.
        if (std::abs(dx) <= 1 && std::abs(dy) <= 1)
            return false;
        // The line becomes a curve whose control point is the pointer.
        CGlyphPoint control(int32_t(ClampToEditRange(mouse.x())), int32_t(ClampToEditRange(mouse.y())), 0);
        // When k ends the contour, the segment is its closing line; the control goes after k and
        // must take over the end flag.
        if (glyph[size_t(k)].IsContourEnd()) {
            glyph[size_t(k)].flags &= uint16_t(~kPointContourEnd);
            control.flags |= kPointContourEnd;
        }
        glyph.insert(glyph.begin() + k + 1, control);
        // Keeps the sizes equal, so the next call passes the check above and finds a curve at k.
        reference = glyph;
        inserted = true;
        n = k + 1;
    }
    // These references are taken only after the insertion, as the assignment to reference may move
    // its storage.
    const CGlyphPoint& rk = reference[size_t(k)];
    const CGlyphPoint& rn = reference[size_t(n)];
    const bool startImplied = !rk.IsOnCurve();
    const DPt p0 = startImplied ? Mid(rk, rn) : Pos(rk);
    const int m = NextInContour(reference, n);
    const CGlyphPoint& rm = reference[size_t(m)];
    const bool endImplied = !rm.IsOnCurve();
    const DPt p2 = endImplied ? Mid(rn, rm) : Pos(rm);
    // The grabbed end is an implied midpoint with no entry of its own; shifting both neighbouring
    // controls equally moves it by the same offset.
    if (startImplied && side == 0) {
        glyph[size_t(k)].x = Moved(rk.x, dx);
        glyph[size_t(k)].y = Moved(rk.y, dy);
        glyph[size_t(n)].x = Moved(rn.x, dx);
        glyph[size_t(n)].y = Moved(rn.y, dy);
    } else if (endImplied && side == 1) {
        glyph[size_t(n)].x = Moved(rn.x, dx);
        glyph[size_t(n)].y = Moved(rn.y, dy);
        glyph[size_t(m)].x = Moved(rm.x, dx);
        glyph[size_t(m)].y = Moved(rm.y, dy);
    } else {
        // Solves the quadratic curve's equation for the control that puts the curve under the
        // pointer at t. With t = 0.5, ends (0, 0) and (100, 0) and the pointer at (50, 40), w is
        // 0.5 and the control becomes (50, 80). Too near an end, the control is left as it is.
        const double w = 2 * t * (1 - t);
        if (w >= kMinCurveWeight) {
            const double u = (1 - t) * (1 - t), v = t * t;
            glyph[size_t(n)].x = int16_t(ClampToEditRange(kvnum::Round((mouse.x() - u * p0.x - v * p2.x) / w)));
            glyph[size_t(n)].y = int16_t(ClampToEditRange(kvnum::Round((mouse.y() - u * p0.y - v * p2.y) / w)));
        }
    }
    return inserted || glyph != before;
}

void DrawGlyphOutlineInCell(KvCanvas& canvas, const std::vector<CGlyphPoint>& points, int a, int d, int x, int y,
                            int s, bool flipY, bool filled, const KvPen* pen)
{
    const int64_t em = int64_t(a) + d;
    if (em == 0 || points.empty())
        return;
    // With flipY, a = 800, d = 200 and s = 100, a point at height 800 maps to y and one at -200 to
    // y + 100. Without it they map to y and y - 100.
    auto map = [&](int64_t px, int64_t py) {
        const int64_t mx = x + s * px / em;
        const int64_t my = flipY ? a * int64_t(s) / em + y - s * py / em : s * py / em + y - a * int64_t(s) / em;
        return QPoint(int(mx), int(my));
    };
    KvDrawList list;
    int64_t penX = 0, penY = 0;
    int contourStart = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const CGlyphPoint& p = points[i];
        if (p.IsContourStart())
            contourStart = int(i);
        // The on-curve point after a curve adds a line of no length here, which carries the close
        // flag if it ends the contour.
        if (p.IsOnCurve()) {
            uint8_t type = p.IsContourEnd() ? (kDrawLineTo | kDrawCloseFigure)
                                            : (p.IsContourStart() ? kDrawMoveTo : kDrawLineTo);
            list.Add(QPoint(p.x, p.y), type);
            penX = p.x;
            penY = p.y;
            continue;
        }
        const CGlyphPoint* next = nullptr;
        if (p.IsContourEnd())
            next = &points[size_t(contourStart)];
        else if (i + 1 < points.size())
            next = &points[i + 1];
        // A trailing control in an open contour has no end point yet, so no curve can be drawn for
        // it.
        if (!next)
            break;
        int64_t ex, ey;
        if (next->IsOnCurve()) {
            ex = next->x;
            ey = next->y;
        } else {
            ex = (p.x + next->x) / 2;
            ey = (p.y + next->y) / 2;
        }
        // Raises the quadratic to a cubic, whose controls lie two thirds of the way from each end
        // to the quadratic one: ends 0 and 60 with control 30 give 20 and 40.
        list.Add(QPoint(int((penX + 2 * p.x) / 3), int((penY + 2 * p.y) / 3)), kDrawBezierTo);
        list.Add(QPoint(int((ex + 2 * p.x) / 3), int((ey + 2 * p.y) / 3)), kDrawBezierTo);
        list.Add(QPoint(int(ex), int(ey)), uint8_t(kDrawBezierTo | (p.IsContourEnd() ? kDrawCloseFigure : 0)));
        penX = ex;
        penY = ey;
    }
    // Mapping comes last, so midpoints and thirds are rounded in font units rather than in cell
    // pixels.
    for (QPoint& q : list.points)
        q = map(q.x(), q.y());
    KvDrawList open;
    // Everything after the last closed figure belongs to the unfinished contour; it is split off
    // and drawn without filling.
    if (!points.back().IsContourEnd()) {
        size_t lastClose = 0;
        bool found = false;
        for (size_t i = list.types.size(); i-- > 0;) {
            if (list.types[i] & kDrawCloseFigure) {
                lastClose = i;
                found = true;
                break;
            }
        }
        const size_t from = found ? lastClose + 1 : 0;
        open.points.assign(list.points.begin() + ptrdiff_t(from), list.points.end());
        open.types.assign(list.types.begin() + ptrdiff_t(from), list.types.end());
        list.points.resize(from);
        list.types.resize(from);
    }
    const KvPen oldPen = canvas.SelectPen(pen ? *pen : kBlackPen);
    const KvBrush oldBrush = canvas.SelectBrush(filled ? kBlackBrush : kHollowBrush);
    canvas.SetPolyFillMode(KvFillMode::Winding);
    canvas.PolyDraw(list.points, list.types, filled);
    canvas.PolyDraw(open.points, open.types, false);
    canvas.SelectBrush(oldBrush);
    if (pen)
        canvas.SelectPen(oldPen);
}

void DrawRectFrame(KvCanvas& canvas, int l, int t, int r, int b)
{
    canvas.MoveTo(l, t);
    canvas.LineTo(l, b);
    canvas.LineTo(r, b);
    canvas.LineTo(r, t);
    canvas.LineTo(l, t);
}
