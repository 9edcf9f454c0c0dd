#include "editview/guidemeasure.h"

#include "geometry/contourintersect.h"
#include "geometry/quadsegment.h"
#include "geometry/solvers.h"
#include "platform/numbers.h"
#include "platform/pointsorts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A curve is followed through this many chords when a line is crossed with it.
constexpr int kCurveChords = 100;

bool NearlyEqual(double a, double b)
{
    return std::fabs(a - b) < kMeasureEpsilon;
}

bool SameSpanEnd(const CDBPoint& a, const CDBPoint& b)
{
    return NearlyEqual(a.x, b.x) && NearlyEqual(a.y, b.y);
}

// The span from four points on one line sorted along it: the middle two, or the outer
// two when the middle two coincide.
KvGuideSpan MiddleOfFour(std::array<CDBPoint, 4> pts, bool byX)
{
    if (byX)
        SortDBPointsByX(pts.data(), qsizetype(pts.size()));
    else
        SortDBPointsByY(pts.data(), qsizetype(pts.size()));
    if (SameSpanEnd(pts[1], pts[2]))
        return {pts[0], pts[3]};
    return {pts[1], pts[2]};
}

QString FormatWithRule(double v, const char* whole, const char* tenth)
{
    const double r = std::round(v);   // half away from zero
    if (std::fabs(v - r) < kMeasureEpsilon && std::fabs(r) < 2e9)
        return QString::asprintf(whole, int(r));
    return QString::asprintf(tenth, v);
}

// The ends of the segment starting at point i of the contour first..last, as the walk
// over the outline sees them. Returns false for a segment that adds nothing by itself
// (an on-curve start followed by a control point).
struct SegmentShape {
    bool curve = false;
    CDBPoint p, c, q;   // line: p → q; curve: p, control c, q
};

bool SegmentAt(const std::vector<CGlyphPoint>& pts, size_t first, size_t last, size_t i, SegmentShape& out)
{
    const size_t next = i == last ? first : i + 1;
    const size_t prev = i == first ? last : i - 1;
    const CGlyphPoint& a = pts[i];
    const CGlyphPoint& b = pts[next];
    if (a.IsOnCurve()) {
        if (!b.IsOnCurve())
            return false;
        out.curve = false;
        out.p = CDBPoint(a.x, a.y);
        out.q = CDBPoint(b.x, b.y);
        return true;
    }
    // The curve whose control point is a; implied on-curve points lie midway between
    // two control points.
    const CGlyphPoint& before = pts[prev];
    out.curve = true;
    out.c = CDBPoint(a.x, a.y);
    out.p = before.IsOnCurve() ? CDBPoint(before.x, before.y)
                               : CDBPoint((double(before.x) + a.x) / 2, (double(before.y) + a.y) / 2);
    out.q = b.IsOnCurve() ? CDBPoint(b.x, b.y) : CDBPoint((double(a.x) + b.x) / 2, (double(a.y) + b.y) / 2);
    return true;
}

double Cross(const CDBPoint& o, const CDBPoint& a, const CDBPoint& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Inside the triangle or on its edges (either orientation).
bool InTriangle(const CDBPoint& pt, const CDBPoint& a, const CDBPoint& b, const CDBPoint& c)
{
    const double d1 = Cross(a, b, pt), d2 = Cross(b, c, pt), d3 = Cross(c, a, pt);
    const bool hasNeg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool hasPos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(hasNeg && hasPos);
}

struct PointsBox {
    double xMin, yMin, xMax, yMax;
};

PointsBox PointBox(const std::vector<CGlyphPoint>& pts, size_t first, size_t last)
{
    PointsBox box{double(pts[first].x), double(pts[first].y), double(pts[first].x), double(pts[first].y)};
    for (size_t i = first + 1; i <= last; ++i) {
        box.xMin = std::min(box.xMin, double(pts[i].x));
        box.yMin = std::min(box.yMin, double(pts[i].y));
        box.xMax = std::max(box.xMax, double(pts[i].x));
        box.yMax = std::max(box.yMax, double(pts[i].y));
    }
    return box;
}

// Whether the segment may meet the box (edges included): false only when it passes
// a unit clear of it, so that no crossing the segment tests would find is lost.
bool SegmentMayMeetBox(double x1, double y1, double x2, double y2, const PointsBox& box)
{
    constexpr double kMargin = 1.0;
    double t0 = 0.0, t1 = 1.0;
    const double dx = x2 - x1, dy = y2 - y1;
    // Liang-Barsky: the part of the segment on the inner side of each edge.
    const std::pair<double, double> edges[] = {{-dx, x1 - (box.xMin - kMargin)},
                                               {dx, (box.xMax + kMargin) - x1},
                                               {-dy, y1 - (box.yMin - kMargin)},
                                               {dy, (box.yMax + kMargin) - y1}};
    for (const auto& [p, q] : edges) {
        if (p == 0.0) {
            if (q < 0.0)
                return false;
            continue;
        }
        const double t = q / p;
        if (p < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

void AddSegmentCrossings(const std::vector<CGlyphPoint>& points, size_t first, size_t last, size_t i, int x1,
                         int y1, int x2, int y2, std::vector<CDBPoint>& out)
{
    SegmentShape seg;
    if (!SegmentAt(points, first, last, i, seg))
        return;
    tagDBPOINT hit{}, hit2{};
    if (!seg.curve) {
        if (IntersectSegmentsClosed(x1, y1, x2, y2, seg.p.x, seg.p.y, seg.q.x, seg.q.y, hit))
            out.emplace_back(hit);
        return;
    }
    // The curve lies inside its control triangle: a line that misses the triangle
    // misses the curve.
    const CDBPoint l1(x1, y1), l2(x2, y2);
    const bool meets = IntersectSegmentsClosed(x1, y1, x2, y2, seg.p.x, seg.p.y, seg.c.x, seg.c.y, hit)
                       || IntersectSegmentsClosed(x1, y1, x2, y2, seg.c.x, seg.c.y, seg.q.x, seg.q.y, hit)
                       || InTriangle(l1, seg.p, seg.c, seg.q) || InTriangle(l2, seg.p, seg.c, seg.q);
    if (!meets)
        return;
    std::vector<tagDBPOINT> chords;
    FlattenQuadSegment(seg.p.x, seg.p.y, seg.c.x, seg.c.y, seg.q.x, seg.q.y, kCurveChords, chords);
    for (size_t k = 0; k + 1 < chords.size(); ++k) {
        if (IntersectSegments(chords[k].x, chords[k].y, chords[k + 1].x, chords[k + 1].y, x1, y1, x2, y2, hit, hit2,
                              true)) {
            out.emplace_back(hit);
            if (hit2.x != kNoSecondPoint || hit2.y != kNoSecondPoint)
                out.emplace_back(hit2);
        }
    }
}

} // namespace

QString FormatMeasureDistance(double distance)
{
    return FormatWithRule(distance, "%d", "%.1f");
}

QString FormatMeasureAngle(double degrees)
{
    return FormatWithRule(degrees, "\u3000%d\u00B0", "\u3000%.1f\u00B0");
}

QString FormatMeasureStart(const CDBPoint& p)
{
    return QStringLiteral("(%1,%2)").arg(kvnum::Round(p.x)).arg(kvnum::Round(p.y));
}

KvGuideSpan HorizontalGuideSpan(double offset, double angleDegrees, double aw, double ascent, double descent)
{
    const double t = std::tan(angleDegrees * std::numbers::pi / 180.0);
    const double a = ascent, b = -descent, o = offset;
    const CDBPoint e0(0, o), e1(aw, o + aw * t);
    if (std::fabs(t) < kMeasureEpsilon || (e0.y < b && e1.y < b) || (e0.y > a && e1.y > a))
        return {e0, e1};
    return MiddleOfFour({e0, e1, CDBPoint((b - o) / t, b), CDBPoint((a - o) / t, a)}, true);
}

KvGuideSpan VerticalGuideSpan(double offset, double angleDegrees, double aw, double ascent, double descent)
{
    const double t = std::tan(angleDegrees * std::numbers::pi / 180.0);
    const double a = ascent, b = -descent, o = offset;
    const CDBPoint f0(o - a * t, a), f1(o - b * t, b);
    if (std::fabs(t) < kMeasureEpsilon || (f0.x < 0 && f1.x < 0) || (f0.x > aw && f1.x > aw))
        return {f0, f1};
    return MiddleOfFour({f0, f1, CDBPoint(0, o / t), CDBPoint(aw, (o - aw) / t)}, false);
}

std::vector<CDBPoint> CollectLineCrossings(int x1, int y1, int x2, int y2, const std::vector<CGlyphPoint>& points)
{
    std::vector<CDBPoint> out;
    const size_t n = points.size();
    for (size_t first = 0; first < n;) {
        size_t last = first;
        while (last < n && !(points[last].flags & kPointContourEnd))
            ++last;
        const bool open = last == n;   // a contour still being drawn
        if (open)
            last = n - 1;
        // A contour's curves lie within the box of its points: a line that passes the
        // box is not crossed with each segment (guide dimensions measure many lines).
        if (!SegmentMayMeetBox(x1, y1, x2, y2, PointBox(points, first, last))) {
            first = last + 1;
            continue;
        }
        // The last point of an open contour has no next point: it ends the walk.
        for (size_t i = first; i <= last && !(open && i == last); ++i)
            AddSegmentCrossings(points, first, last, i, x1, y1, x2, y2, out);
        first = last + 1;
    }
    return out;
}

std::vector<CDBPoint> MeasurementPoints(const CDBPoint& p1, const CDBPoint& p2,
                                        const std::vector<CGlyphPoint>& points, bool extend)
{
    CDBPoint from = p1, to = p2;
    if (extend)
        PointsAtDistanceOnLine(p1, p2, kGuideCrossingReach, from, to);
    const int x1 = kvnum::Truncate(from.x), y1 = kvnum::Truncate(from.y);
    const int x2 = kvnum::Truncate(to.x), y2 = kvnum::Truncate(to.y);
    std::vector<CDBPoint> list = CollectLineCrossings(x1, y1, x2, y2, points);

    bool addFirst = true, addLast = true;
    if (extend && !list.empty()) {
        const bool alongY = std::fabs(p1.y - p2.y) > std::fabs(p1.x - p2.x);
        auto axis = [alongY](const CDBPoint& p) { return alongY ? p.y : p.x; };
        double lo = axis(list.front()), hi = lo;
        for (const CDBPoint& c : list) {
            lo = std::min(lo, axis(c));
            hi = std::max(hi, axis(c));
        }
        if (axis(p2) >= axis(p1)) {
            addFirst = axis(p1) <= lo;
            addLast = axis(p2) >= hi;
        } else {
            addFirst = axis(p1) >= hi;
            addLast = axis(p2) <= lo;
        }
    }
    if (addFirst)
        list.insert(list.begin(), p1);
    if (addLast)
        list.push_back(p2);

    // Along the line from the end on P1's side; equal distances keep their order.
    auto distance2 = [x1, y1](const CDBPoint& p) {
        const double dx = p.x - x1, dy = p.y - y1;
        return dx * dx + dy * dy;
    };
    std::stable_sort(list.begin(), list.end(),
                     [&](const CDBPoint& a, const CDBPoint& b) { return distance2(a) < distance2(b); });
    return list;
}

std::vector<KvMeasureLabel> MeasurementLabels(const std::vector<CDBPoint>& entries)
{
    std::vector<KvMeasureLabel> labels;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        const CDBPoint& a = entries[i];
        const CDBPoint& b = entries[i + 1];
        const double d = std::hypot(b.x - a.x, b.y - a.y);
        if (!(d >= kMinLabelledDistance))
            continue;
        KvMeasureLabel label;
        label.after = i;
        label.middle = CDBPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
        label.distance = d;
        label.text = FormatMeasureDistance(d);
        labels.push_back(label);
    }
    return labels;
}

double MeasureAngleDegrees(const CDBPoint& p1, const CDBPoint& p2)
{
    return std::atan2(p2.y - p1.y, p2.x - p1.x) * 180.0 / std::numbers::pi;
}

std::vector<KvBoxDimension> LayoutBoxDimensions(const KvBoxDimensionInput& in,
                                                const std::function<QSize(const QString&)>& textSize)
{
    std::vector<KvBoxDimension> dims;
    const double z = in.zoom;
    if (!(z > 0) || !std::isfinite(z))
        return dims;
    auto r = [z](double v) { return kvnum::Round(v * z); };
    const int a = in.arrowHead, px = in.marginX, py = in.marginY, g = in.gap;
    // The dimension row and column: the middle of the visible range, kept inside the box.
    const double row = std::max(in.minY, std::min(in.maxY, (in.visBottom + in.visTop) / 2.0));
    const double column = std::max(in.minX, std::min(in.maxX, (in.visLeft + in.visRight) / 2.0));
    const int Y = r(row), X = r(column);

    auto finish = [&](KvBoxDimension d, double value, QPoint centre, QSize extent) {
        d.value = value;
        d.negative = value < 0;
        d.labelCentre = centre;
        const int hw = extent.width() / 2, hh = extent.height() / 2;
        d.boxLeft = centre.x() - hw - px;
        d.boxRight = centre.x() + hw + px;
        d.boxBottom = centre.y() - hh - py;
        d.boxTop = centre.y() + hh + py;
        dims.push_back(std::move(d));
    };
    // Arrows start a pixels inside each end; "positive" runs from `from` up to `to`.
    auto arrows = [a](KvBoxDimension& d, bool horizontal, bool positive) {
        const int s = positive ? a : -a;
        if (horizontal) {
            d.arrowStart = {QPoint(d.from.x() + s, d.from.y()), QPoint(d.to.x() - s, d.to.y())};
        } else {
            d.arrowStart = {QPoint(d.from.x(), d.from.y() + s), QPoint(d.to.x(), d.to.y() - s)};
        }
    };

    if (in.minX > in.visLeft) {   // left side bearing: from the origin line to the glyph
        KvBoxDimension d;
        d.kind = KvBoxDimension::LeftBearing;
        d.from = QPoint(0, Y);
        d.to = QPoint(r(in.minX), Y);
        arrows(d, true, in.minX >= 0);
        d.text = FormatMeasureDistance(std::fabs(in.minX));
        const QSize e = textSize(d.text);
        const int hw = e.width() / 2;
        int xt = kvnum::Round(in.minX * 0.5 * z);
        if (in.minX < 0)
            xt = r(in.minX) - hw - g - px;   // left of the glyph
        else if (xt < hw + px)
            xt = -(hw + g + px);             // left of the origin
        finish(std::move(d), in.minX, QPoint(xt, Y), e);
    }
    if (in.maxX < in.visRight) {   // right side bearing: from the glyph to the advance line
        const double aw = in.advanceWidth;
        KvBoxDimension d;
        d.kind = KvBoxDimension::RightBearing;
        d.from = QPoint(r(in.maxX), Y);
        d.to = QPoint(r(aw), Y);
        arrows(d, true, aw >= in.maxX);
        d.text = FormatMeasureDistance(std::fabs(aw - in.maxX));
        const QSize e = textSize(d.text);
        const int hw = e.width() / 2;
        int xc = kvnum::Round((aw + in.maxX) * 0.5 * z);
        if (in.maxX > aw)
            xc = r(in.maxX) + hw + g + px;
        else if (hw + px > aw * z - xc)
            xc = r(aw) + hw + g + px;
        finish(std::move(d), aw - in.maxX, QPoint(xc, Y), e);
    }
    if (in.maxY < in.visTop) {   // distance to the top reference
        const double t = in.topReference;
        KvBoxDimension d;
        d.kind = KvBoxDimension::TopDistance;
        d.from = QPoint(X, r(in.maxY));
        d.to = QPoint(X, r(t));
        arrows(d, false, t >= in.maxY);
        d.text = FormatMeasureDistance(std::fabs(t - in.maxY));
        const QSize e = textSize(d.text);
        const int hh = e.height() / 2;
        int yc = kvnum::Round((t + in.maxY) * 0.5 * z);
        if (in.maxY > t)
            yc = r(in.maxY) + hh + g + py;
        else if (py + hh > t * z - yc)
            yc = r(t) + hh + g + py;
        finish(std::move(d), t - in.maxY, QPoint(X, yc), e);
    }
    if (in.minY > in.visBottom) {   // distance to the bottom reference
        const double ref = in.bottomReference;
        KvBoxDimension d;
        d.kind = KvBoxDimension::BottomDistance;
        d.from = QPoint(X, r(ref));
        d.to = QPoint(X, r(in.minY));
        arrows(d, false, in.minY >= ref);
        d.text = FormatMeasureDistance(std::fabs(in.minY - ref));
        const QSize e = textSize(d.text);
        const int hh = e.height() / 2;
        int yc = kvnum::Round((ref + in.minY) * 0.5 * z);
        if (in.minY < ref)
            yc = r(in.minY) - hh - g - py;
        else if (py + hh > std::fabs(ref * z - yc))
            yc = r(ref) - hh - g - py;
        finish(std::move(d), in.minY - ref, QPoint(X, yc), e);
    }
    return dims;
}

bool GuideStretchInBox(double offset, double slope, double alongLo, double alongHi, double crossLo, double crossHi,
                       double& from, double& to)
{
    if (alongLo > alongHi)
        std::swap(alongLo, alongHi);
    if (crossLo > crossHi)
        std::swap(crossLo, crossHi);
    if (!std::isfinite(offset) || !std::isfinite(slope) || !std::isfinite(alongLo) || !std::isfinite(alongHi) ||
        !std::isfinite(crossLo) || !std::isfinite(crossHi))
        return false;
    if (slope == 0.0) {
        if (offset < crossLo || offset > crossHi)
            return false;
        from = alongLo;
        to = alongHi;
        return true;
    }
    // Where the line meets the two cross bounds, solved for `along` rather than
    // evaluated from far ends, so that a steep line keeps its precision.
    const double a = (crossLo - offset) / slope, b = (crossHi - offset) / slope;
    from = std::max(alongLo, std::min(a, b));
    to = std::min(alongHi, std::max(a, b));
    return from <= to;
}
