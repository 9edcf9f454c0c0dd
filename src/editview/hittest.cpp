#include "editview/hittest.h"

#include "editview/guidemeasure.h"

#include "document/chardata.h"
#include "document/guideline.h"
#include "framework/screendpi.h"
#include "geometry/dbpoint.h"
#include "geometry/quadsegment.h"
#include "geometry/region.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Chord ends closer than this in both coordinates are the same place: the piece is
// skipped rather than tested as a zero-length line.
constexpr double kSamePlace = 1e-11;
// At least this many chords per curve, and about one per this many pixels of it.
constexpr int kMinChordsPerCurve = 10;
constexpr double kPixelsPerChord = 10.0;

using Pt = KvHitTester::Pt3;

Pt P(const CGlyphPoint& p) { return {double(p.x), double(p.y)}; }
Pt Mid(Pt a, Pt b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Whether the pointer g lies on the end's side of the bisector of the angle at the
// control point c of the curve p → c → e (angles measured as atan2(x, y)).
int EndHalfFlag(Pt p, Pt c, Pt e, Pt g)
{
    auto angle = [](Pt v) { return std::atan2(v.x, v.y); };
    const double a1 = angle({c.x - p.x, c.y - p.y});
    const double a2 = angle({c.x - e.x, c.y - e.y});
    const double b = angle({c.x - g.x, c.y - g.y});
    const double m = (a1 + a2) / 2;
    if (a1 * a2 >= 0)
        return a1 > a2 ? (b < m) : (b > m);
    const double m2 = m > 0 ? m - std::numbers::pi : m + std::numbers::pi;
    const double lo = std::min(m, m2), hi = std::max(m, m2);
    const bool between = lo < b && b < hi;
    if (lo < a2 && a2 < hi)
        return between;
    return !between;
}

} // namespace

KvHitTester::KvHitTester(double zoom, int dpiX, int dpiY)
    : m_zoom(zoom > 0 && std::isfinite(zoom) ? zoom : 1.0), m_dpiX(dpiX > 0 ? dpiX : 96), m_dpiY(dpiY > 0 ? dpiY : 96)
{
}

int KvHitTester::ScaleX(int px) const { return MulDiv(px, m_dpiX, 96); }
int KvHitTester::ScaleY(int px) const { return MulDiv(px, m_dpiY, 96); }

// --- Points -----------------------------------------------------------------------------

namespace {

bool InPointBox(const CGlyphPoint& p, double zoom, QPoint pt, int tx, int ty)
{
    const int px = kvnum::Round(p.x * zoom), py = kvnum::Round(p.y * zoom);
    return std::abs(int64_t(pt.x()) - px) <= tx && std::abs(int64_t(pt.y()) - py) <= ty;
}

} // namespace

int KvHitTester::HitTestPoint(const std::vector<CGlyphPoint>& points, QPoint pt, int tx, int ty) const
{
    // The start of the last contour: while a contour is being drawn, a click near its
    // first point closes it, even when later points lie on top of it.
    int lastStart = -1;
    for (int i = int(points.size()) - 1; i >= 0; --i) {
        if (points[size_t(i)].IsContourStart()) {
            lastStart = i;
            break;
        }
    }
    int hit = -1;
    for (int i = 0; i < int(points.size()); ++i) {
        if (!InPointBox(points[size_t(i)], m_zoom, pt, tx, ty))
            continue;
        if (i == lastStart)
            return i;
        hit = i;
    }
    return hit;
}

int KvHitTester::HitTestOnCurvePoint(const std::vector<CGlyphPoint>& points, QPoint pt, int tx, int ty) const
{
    for (int i = 0; i < int(points.size()); ++i) {
        if (points[size_t(i)].IsOnCurve() && InPointBox(points[size_t(i)], m_zoom, pt, tx, ty))
            return i;
    }
    return -1;
}

int KvHitTester::HitTestSelectedPoint(const std::vector<CGlyphPoint>& points, QPoint pt, int tx, int ty) const
{
    for (int i = 0; i < int(points.size()); ++i) {
        if (points[size_t(i)].IsSelected() && InPointBox(points[size_t(i)], m_zoom, pt, tx, ty))
            return i;
    }
    return -1;
}

// --- Segments ---------------------------------------------------------------------------

bool KvHitTester::IsNearLine(QPoint pt, double x1, double y1, double x2, double y2, double tolerance) const
{
    const double sx = kvnum::Round(x1 * m_zoom), sy = kvnum::Round(y1 * m_zoom);
    const double ex = kvnum::Round(x2 * m_zoom), ey = kvnum::Round(y2 * m_zoom);
    const double theta = std::atan2(ey - sy, ex - sx);   // 0 for a zero-length segment
    const double dx = std::cos(theta), dy = std::sin(theta);
    const double w = kvnum::Truncate(tolerance) * m_dpiY / 96.0;
    const double ext = 2.0 * m_dpiY / 96.0;
    const double length = (ex - sx) * dx + (ey - sy) * dy;
    const double vx = pt.x() - sx, vy = pt.y() - sy;
    const double along = vx * dx + vy * dy;
    const double across = -vx * dy + vy * dx;
    return along >= -ext && along <= length + ext && std::abs(across) <= w;
}

bool KvHitTester::PtInContourBox(const std::vector<CGlyphPoint>& points, int s, int e, double tolerance,
                                 QPoint pt) const
{
    int16_t minX = INT16_MAX, minY = INT16_MAX, maxX = INT16_MIN, maxY = INT16_MIN;
    for (int k = s; k <= e; ++k) {
        const CGlyphPoint& p = points[size_t(k)];
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double t = kvnum::Truncate(tolerance);
    const double mx = t * m_dpiX / 96.0, my = t * m_dpiY / 96.0;
    const int l = kvnum::Round(minX * m_zoom - mx), r = kvnum::Round(maxX * m_zoom + mx);
    const int b = kvnum::Round(minY * m_zoom - my), top = kvnum::Round(maxY * m_zoom + my);
    return pt.x() >= l && pt.x() < r && pt.y() >= b && pt.y() < top;
}

// Whether pt can lie in the band of any chord of the curve: the curve stays inside
// the box of its three points, and a band reaches at most its half-width or its end
// extension (plus rounding) beyond a chord. Curves that fail are not flattened.
bool KvHitTester::NearCurveBox(const Pt3& a, const Pt3& c, const Pt3& e, double tolerance, QPoint pt) const
{
    const double reach = std::max(kvnum::Truncate(tolerance) * m_dpiY / 96.0, 2.0 * m_dpiY / 96.0) + 2;
    const double x = pt.x() / m_zoom, y = pt.y() / m_zoom, r = reach / m_zoom;
    return x >= std::min({a.x, c.x, e.x}) - r && x <= std::max({a.x, c.x, e.x}) + r
           && y >= std::min({a.y, c.y, e.y}) - r && y <= std::max({a.y, c.y, e.y}) + r;
}

std::optional<KvSegmentHit> KvHitTester::HitTestOutlineSegment(const std::vector<CGlyphPoint>& points,
                                                               double tolerance, QPoint pt) const
{
    return WalkSegments(points, tolerance, pt, false);
}

std::optional<KvSegmentHit> KvHitTester::HitTestSelectedSegment(const std::vector<CGlyphPoint>& points,
                                                                double tolerance, QPoint pt) const
{
    return WalkSegments(points, tolerance, pt, true);
}

std::optional<KvSegmentHit> KvHitTester::WalkSegments(const std::vector<CGlyphPoint>& points, double tolerance,
                                                      QPoint pt, bool selectedOnly) const
{
    const Pt g{pt.x() / m_zoom, pt.y() / m_zoom};
    std::vector<tagDBPOINT> chords;
    const int count = int(points.size());
    for (int s = 0; s < count;) {
        // The contour s..e; closed when an end point follows its start. Points before
        // the first start are a contour of their own (as the walk reaches them).
        int e = s;
        while (e < count - 1 && !points[size_t(e)].IsContourEnd() && !points[size_t(e + 1)].IsContourStart())
            ++e;
        const bool closed = points[size_t(e)].IsContourEnd();
        const int next = e + 1;
        if (!PtInContourBox(points, s, e, tolerance, pt)) {
            s = next;
            continue;
        }
        const int n = e - s + 1;
        auto at = [&](int k) -> const CGlyphPoint& { return points[size_t(s + (k % n + n) % n)]; };
        auto idx = [&](int k) { return s + (k % n + n) % n; };
        // Where the walk begins: the first on-curve point of a closed contour (its
        // implied start when there is none); an open contour from its first point.
        int first = 0;
        Pt pen = P(at(0));
        if (closed) {
            first = -1;
            for (int k = 0; k < n; ++k) {
                if (at(k).IsOnCurve()) {
                    first = k;
                    break;
                }
            }
            if (first < 0) {
                first = 0;
                pen = Mid(P(at(n - 1)), P(at(0)));
            } else {
                pen = P(at(first));
            }
        }
        // Whether the run through the curve's control k, from the on-curve point (or
        // the whole contour) before it to the one after, is selected throughout.
        auto runSelected = [&](int k) {
            for (int j = k; j > k - n; --j) {
                if (!at(j).IsSelected())
                    return false;
                if (at(j).IsOnCurve())
                    break;
            }
            for (int j = k + 1; j < k + n; ++j) {
                if (!at(j).IsSelected())
                    return false;
                if (at(j).IsOnCurve())
                    break;
            }
            return true;
        };
        int penIndex = first;   // a real point under the pen, or -1 for an implied one
        if (closed && !at(first).IsOnCurve())
            penIndex = -1;
        // The points after the start, all the way round to it when closed, to the last
        // point otherwise. Without an on-curve point the first control starts the walk.
        const bool implied = penIndex < 0 && closed && !at(first).IsOnCurve();
        const int firstStep = implied ? 0 : 1;
        const int lastStep = closed ? (implied ? n - 1 : n) : n - 1;
        for (int i = firstStep; i <= lastStep; ++i) {
            const int j = first + i;
            const CGlyphPoint& b = at(j);
            const int segment = idx(j - 1);
            if (b.IsOnCurve()) {
                const Pt q = P(b);
                const bool testable = !selectedOnly || (penIndex >= 0 && at(penIndex).IsSelected() && b.IsSelected());
                if (testable && IsNearLine(pt, pen.x, pen.y, q.x, q.y, tolerance)) {
                    const double length = std::hypot(q.x - pen.x, q.y - pen.y);
                    // A zero-length segment has no direction to measure along: position 0.
                    const double position =
                        length > 0 ? std::min(1.0, std::hypot(g.x - pen.x, g.y - pen.y) / length) : 0.0;
                    return KvSegmentHit{segment, 0, position};
                }
                pen = q;
                penIndex = j;
                continue;
            }
            // A control point: the curve ends at the next point or halfway to it.
            if (!closed && i == lastStep)
                break;   // an open contour ending off-curve: no curve yet
            const CGlyphPoint& nextPoint = at(j + 1);
            const Pt c = P(b);
            const Pt end = nextPoint.IsOnCurve() ? P(nextPoint) : Mid(c, P(nextPoint));
            const bool testable = (!selectedOnly || runSelected(j)) && NearCurveBox(pen, c, end, tolerance, pt);
            if (testable) {
                const double length = QuadSegmentLength(pen.x, pen.y, c.x, c.y, end.x, end.y);
                const int k = std::max(kMinChordsPerCurve, kvnum::Round(length * m_zoom / kPixelsPerChord));
                FlattenQuadSegment(pen.x, pen.y, c.x, c.y, end.x, end.y, k, chords);
                for (int piece = 0; piece + 1 < int(chords.size()); ++piece) {
                    const tagDBPOINT& a = chords[size_t(piece)];
                    const tagDBPOINT& z = chords[size_t(piece) + 1];
                    if (std::abs(a.x - z.x) < kSamePlace && std::abs(a.y - z.y) < kSamePlace)
                        continue;
                    if (!IsNearLine(pt, a.x, a.y, z.x, z.y, tolerance))
                        continue;
                    const double d0 = std::hypot(pt.x() - a.x * m_zoom, pt.y() - a.y * m_zoom);
                    const double d1 = std::hypot(z.x * m_zoom - pt.x(), z.y * m_zoom - pt.y());
                    const double frac = d0 + d1 > 0 ? d0 / (d0 + d1) : 0.0;
                    const Pt gi{std::trunc(g.x), std::trunc(g.y)};
                    return KvSegmentHit{segment, EndHalfFlag(pen, c, end, gi), (piece + frac) / k};
                }
            }
            pen = end;
            penIndex = -1;
            if (nextPoint.IsOnCurve()) {
                ++i;   // the curve's end is the next point: it starts the next segment
                penIndex = j + 1;
            }
        }
        s = next;
    }
    return std::nullopt;
}

// --- Guides and metric lines -------------------------------------------------------------

namespace {

// The band of a guide that a press may take it by, in the client: the parallelogram
// 2h across between the client's two edges along the guide, with its corners rounded
// as they always were; taken only over the stretch where it reaches the client (the
// stretch drawing takes of the line, widened by the band) and cut to the client's
// width, so that a steep guide, whose corners lie beyond any integer coordinate,
// keeps the band it has there. Coordinates are (along, across): y and x for a
// vertical guide, x and y for a horizontal one. Empty when it misses the client.
std::vector<KvPoint> GuideBand(double offset, double slope, double halfWidth, int alongFirst, int alongLast,
                               int crossLo, int crossHi, bool vertical)
{
    const double h = double(kvnum::RoundClamped<int64_t>(halfWidth));
    double from = 0, to = 0;
    if (!GuideStretchInBox(offset, slope, alongFirst, alongLast, crossLo - std::fabs(h) - 1,
                           crossHi + std::fabs(h) + 1, from, to))
        return {};
    // The band starts at the first edge, as it always did.
    const bool whole = from == std::min(alongFirst, alongLast) && to == std::max(alongFirst, alongLast);
    double first = whole ? alongFirst : from, last = whole ? alongLast : to;
    if (!whole && alongFirst > alongLast)
        std::swap(first, last);
    const double c1 = double(kvnum::RoundClamped<int64_t>(offset + first * slope));
    const double c2 = double(kvnum::RoundClamped<int64_t>(offset + last * slope));
    struct Corner {
        double along, across;
    };
    std::vector<Corner> corners{{first, c1 - h}, {first, c1 + h}, {last, c2 + h}, {last, c2 - h}};
    // Cut to crossLo - 1 <= across <= crossHi + 1, one side at a time.
    auto cut = [&](double bound, bool below) {
        auto inside = [&](const Corner& c) { return below ? c.across <= bound : c.across >= bound; };
        std::vector<Corner> out;
        for (size_t i = 0; i < corners.size(); ++i) {
            const Corner& p = corners[i];
            const Corner& q = corners[(i + 1) % corners.size()];
            if (inside(p))
                out.push_back(p);
            if (inside(p) != inside(q))
                out.push_back({p.along + (bound - p.across) * (q.along - p.along) / (q.across - p.across), bound});
        }
        corners = std::move(out);
    };
    cut(double(crossHi) + 1, true);
    cut(double(crossLo) - 1, false);
    std::vector<KvPoint> band;
    for (const Corner& c : corners) {
        const int32_t along = kvnum::Round(c.along), across = kvnum::Round(c.across);
        band.push_back(vertical ? KvPoint{across, along} : KvPoint{along, across});
    }
    return band;
}

} // namespace

int KvHitTester::HitTestVerticalGuide(const std::vector<CGuideLine>& guides, QPoint pt,
                                      const KvLogicalRect& client) const
{
    for (size_t i = 0; i < guides.size(); ++i) {
        const double a = guides[i].m_dAngle * std::numbers::pi / 180;
        const std::vector<KvPoint> band = GuideBand(guides[i].m_nOffset * m_zoom, -std::tan(a),
                                                    (2.0 * m_dpiX / 96) / std::cos(a), client.top, client.bottom,
                                                    client.left, client.right, true);
        if (band.size() >= 3 && PathContainsCell(KvPath::Polygon(band), KvFillRule::Alternate, pt.x(), pt.y()))
            return int(i);
    }
    return -1;
}

int KvHitTester::HitTestHorizontalGuide(const std::vector<CGuideLine>& guides, QPoint pt,
                                        const KvLogicalRect& client) const
{
    for (size_t i = 0; i < guides.size(); ++i) {
        const double a = guides[i].m_dAngle * std::numbers::pi / 180;
        const std::vector<KvPoint> band = GuideBand(guides[i].m_nOffset * m_zoom, std::tan(a),
                                                    (2.0 * m_dpiY / 96) / std::cos(a), client.left, client.right,
                                                    client.bottom, client.top, false);
        if (band.size() >= 3 && PathContainsCell(KvPath::Polygon(band), KvFillRule::Alternate, pt.x(), pt.y()))
            return int(i);
    }
    return -1;
}

bool KvHitTester::IsOnVerticalMetricLine(int32_t fontValue, int logicalX) const
{
    return std::abs(int64_t(kvnum::Round(fontValue * m_zoom)) - logicalX) <= ScaleX(1);
}

bool KvHitTester::IsOnHorizontalMetricLine(int32_t fontValue, int logicalY) const
{
    return std::abs(int64_t(kvnum::Round(fontValue * m_zoom)) - logicalY) <= ScaleY(1);
}

bool KvHitTester::HitTestHorizontalRulerMarker(QPoint device, int markerDeviceX) const
{
    return device.x() >= markerDeviceX - ScaleX(4) && device.x() < markerDeviceX + ScaleX(4) && device.y() >= 0
           && device.y() < ScaleY(8);
}

bool KvHitTester::HitTestVerticalRulerMarker(QPoint device, int markerDeviceY) const
{
    return device.x() >= 0 && device.x() < ScaleX(8) && device.y() >= markerDeviceY - ScaleY(4)
           && device.y() < markerDeviceY + ScaleY(4);
}

// --- Selection-box handles -----------------------------------------------------------------

bool PtInIconBox(int left, int top, int width, int height, QPoint pt)
{
    const int x1 = left, x2 = left + width - 1;
    const int y1 = std::min(top - height + 1, top), y2 = std::max(top - height + 1, top);
    return pt.x() >= std::min(x1, x2) && pt.x() < std::max(x1, x2) && pt.y() >= y1 && pt.y() < y2;
}

bool PtInHandle(int hx, int hy, int halfX, int halfY, QPoint pt)
{
    return pt.x() >= hx - halfX && pt.x() < hx + halfX && pt.y() >= hy - halfY && pt.y() < hy + halfY;
}

KvHandleHit HitTestSelectionHandles(const KvHitTester& tester, const CViewData& view, QPoint pt, bool rotateMode,
                                    const KvHandleSizes& z, bool clickInsideBoxMoves)
{
    const double zoom = tester.Zoom();
    auto L = [&](int32_t v) { return kvnum::Round(v * zoom); };
    const int xMin = L(std::min(view.m_nSelLeft, view.m_nSelRight));
    const int xMax = L(std::max(view.m_nSelLeft, view.m_nSelRight));
    const int yMin = L(std::min(view.m_nSelBottom, view.m_nSelTop));
    const int yMax = L(std::max(view.m_nSelBottom, view.m_nSelTop));
    const int xMid = (xMin + xMax) / 2, yMid = (yMin + yMax) / 2;
    const bool hasWidth = view.m_nSelLeft != view.m_nSelRight;
    const bool hasHeight = view.m_nSelBottom != view.m_nSelTop;
    auto handle = [&](int hx, int hy) { return PtInHandle(hx, hy, z.halfX, z.halfY, pt); };

    if (rotateMode
        && PtInIconBox(kvnum::Round(view.m_nTransformCenterX * zoom - z.iconW / 8),
                       kvnum::Round(view.m_nTransformCenterY * zoom + z.iconH / 8), z.iconW / 4, z.iconH / 4, pt))
        return {kCursorTransformCentre, 0};
    if (hasWidth && hasHeight) {
        if (handle(xMin - z.offsetX, yMin - z.offsetY))
            return {kCursorSizeNesw, 7};
        if (handle(xMax + z.offsetX, yMax + z.offsetY))
            return {kCursorSizeNesw, 3};
        if (handle(xMin - z.offsetX, yMax + z.offsetY))
            return {kCursorSizeNwse, 1};
        if (handle(xMax + z.offsetX, yMin - z.offsetY))
            return {kCursorSizeNwse, 5};
    }
    if (hasHeight) {
        if (handle(xMid, yMin - z.offsetY))
            return {kCursorSizeNs, 6};
        if (handle(xMid, yMax + z.offsetY))
            return {kCursorSizeNs, 2};
    }
    if (hasWidth) {
        if (handle(xMin - z.offsetX, yMid))
            return {kCursorSizeWe, 8};
        if (handle(xMax + z.offsetX, yMid))
            return {kCursorSizeWe, 4};
        if (hasHeight && rotateMode) {
            const int dx = z.distX, dy = z.distY, w2 = z.iconW / 2, h2 = z.iconH / 2;
            if (PtInIconBox(xMin - dx, yMin - dy + h2, w2, h2, pt) || PtInIconBox(xMax + dx - w2, yMax + dy, w2, h2, pt)
                || PtInIconBox(xMin - dx, yMax + dy, w2, h2, pt)
                || PtInIconBox(xMax + dx - w2, yMin - dy + h2, w2, h2, pt))
                return {kCursorRotate, 0};
            if (PtInIconBox(xMid - z.iconW / 4, yMin - dy + h2, w2, h2, pt)
                || PtInIconBox(xMid - z.iconW / 4, yMax + dy, w2, h2, pt))
                return {kCursorSkewHorizontal, 0};
            if (PtInIconBox(xMin - dx, yMid + z.iconH / 4, w2, h2, pt)
                || PtInIconBox(xMax + dx - w2, yMid + z.iconH / 4, w2, h2, pt))
                return {kCursorSkewVertical, 0};
        }
    }
    const std::vector<CGlyphPoint>& points = view.m_charData.m_arrPoints;
    if (clickInsideBoxMoves) {
        if (pt.x() >= xMin - z.pointTolX && pt.x() <= xMax + z.pointTolX && pt.y() >= yMin - z.pointTolY
            && pt.y() <= yMax + z.pointTolY)
            return {kCursorMove, 0};
    } else if (tester.HitTestSelectedSegment(points, kWideSegmentTolerance, pt)) {
        return {kCursorMove, 0};
    }
    if (tester.HitTestSelectedPoint(points, pt, z.markerTolX + tester.ScaleX(2), z.markerTolY + tester.ScaleY(2)) >= 0)
        return {kCursorMove, 0};
    return {kCursorArrow, 0};
}
