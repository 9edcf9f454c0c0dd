#include "document/pointedits.h"

#include "document/contourops.h"
#include "geometry/contouroffset.h"
#include "platform/exceptions.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cmath>

namespace {

void CheckIndex(const std::vector<CGlyphPoint>& points, int index)
{
    if (index < 0 || size_t(index) >= points.size())
        throw InvalidArgumentException();
}

void SelectOnly(std::vector<CGlyphPoint>& points, int index)
{
    for (CGlyphPoint& p : points)
        p.flags &= uint16_t(~kPointSelected);
    points[size_t(index)].flags |= kPointSelected;
}

// The end of the closed contour that the start point at index begins, or -1 when the
// contour is still being drawn (another start or the end of the array comes first).
int ClosedContourEnd(const std::vector<CGlyphPoint>& points, int index)
{
    for (int i = index; i < int(points.size()); ++i) {
        if (i > index && points[size_t(i)].IsContourStart())
            return -1;
        if (points[size_t(i)].IsContourEnd())
            return i;
    }
    return -1;
}

}   // namespace

// --- On-curve and off-curve -------------------------------------------------------------

bool ConvertSelectedToOnCurve(std::vector<CGlyphPoint>& points)
{
    bool changed = false;
    for (CGlyphPoint& p : points) {
        if (p.IsSelected() && !p.IsOnCurve()) {
            p.flags |= kPointOnCurve;
            changed = true;
        }
    }
    return changed;
}

bool ConvertSelectedToOffCurve(std::vector<CGlyphPoint>& points)
{
    bool changed = false;
    for (CGlyphPoint& p : points) {
        // A contour starts on the curve: its start point stays on-curve.
        if (p.IsSelected() && p.IsOnCurve() && !p.IsContourStart()) {
            p.flags &= uint16_t(~kPointOnCurve);
            changed = true;
        }
    }
    return changed;
}

bool CanConvertTargetToOnCurve(const std::vector<CGlyphPoint>& points, int target)
{
    if (target < 0 || size_t(target) >= points.size())
        return false;
    if (points[size_t(target)].IsSelected())
        return std::any_of(points.begin(), points.end(),
                           [](const CGlyphPoint& p) { return p.IsSelected() && !p.IsOnCurve(); });
    return !points[size_t(target)].IsOnCurve();
}

bool ConvertTargetToOnCurve(std::vector<CGlyphPoint>& points, int target)
{
    CheckIndex(points, target);
    if (points[size_t(target)].IsSelected())
        return ConvertSelectedToOnCurve(points);
    if (points[size_t(target)].IsOnCurve())
        return false;
    points[size_t(target)].flags |= kPointOnCurve;
    SelectOnly(points, target);
    return true;
}

namespace {

// The first on-curve point after the start point at index within its closed contour;
// -1 when there is none or the contour is not closed.
int FirstOnCurveAfterStart(const std::vector<CGlyphPoint>& points, int start, int& end)
{
    end = ClosedContourEnd(points, start);
    if (end < 0)
        return -1;
    for (int i = start + 1; i <= end; ++i)
        if (points[size_t(i)].IsOnCurve())
            return i;
    return -1;
}

}   // namespace

bool CanConvertTargetToOffCurve(const std::vector<CGlyphPoint>& points, int target)
{
    if (target < 0 || size_t(target) >= points.size())
        return false;
    const CGlyphPoint& t = points[size_t(target)];
    if (t.IsSelected())
        return std::any_of(points.begin(), points.end(), [](const CGlyphPoint& p) {
            return p.IsSelected() && p.IsOnCurve() && !p.IsContourStart();
        });
    if (t.IsContourStart()) {
        int end = -1;
        return t.IsOnCurve() && FirstOnCurveAfterStart(points, target, end) >= 0;
    }
    return t.IsOnCurve();
}

bool ConvertTargetToOffCurve(std::vector<CGlyphPoint>& points, int target)
{
    CheckIndex(points, target);
    CGlyphPoint& t = points[size_t(target)];
    if (t.IsSelected())
        return ConvertSelectedToOffCurve(points);
    if (t.IsContourStart()) {
        int end = -1;
        const int next = FirstOnCurveAfterStart(points, target, end);
        if (next < 0)
            return false;
        t.flags = uint16_t((t.flags & ~kPointOnCurve) | kPointSelected);
        RotateContour(points, target, end, next);
        return true;
    }
    if (!t.IsOnCurve())
        return false;
    t.flags &= uint16_t(~kPointOnCurve);
    SelectOnly(points, target);
    return true;
}

// --- Contours -------------------------------------------------------------------------------

void ReverseContourRange(std::vector<CGlyphPoint>& points, int first, int last)
{
    if (first < 0 || last >= int(points.size()) || last - first < 1)
        return;
    std::reverse(points.begin() + first + 1, points.begin() + last + 1);
    for (int i = first + 1; i <= last; ++i)
        points[size_t(i)].flags &= uint16_t(~kPointContourEnd);
    points[size_t(last)].flags |= kPointContourEnd;
}

bool ReverseContours(std::vector<CGlyphPoint>& points, bool onlyFullySelected)
{
    bool reversed = false;
    const int n = int(points.size());
    for (int first = 0; first < n;) {
        const int last = ClosedContourEnd(points, first);
        if (last < 0 || !points[size_t(first)].IsContourStart()) {
            ++first;   // not the start of a closed contour: passed over
            continue;
        }
        const auto begin = points.begin() + first, end = points.begin() + last + 1;
        if (last - first >= 2 && (!onlyFullySelected || std::ranges::all_of(begin, end, &CGlyphPoint::IsSelected))) {
            ReverseContourRange(points, first, last);
            reversed = true;
        }
        first = last + 1;
    }
    return reversed;
}

bool DeleteDuplicatesOfSelectedContours(std::vector<CGlyphPoint>& points)
{
    bool removed = false;
    for (int e = int(points.size()) - 1; e >= 0;) {
        const CGlyphPoint& p = points[size_t(e)];
        if (!(p.IsContourEnd() && p.IsSelected())) {
            --e;
            continue;
        }
        const int s = FindContourStart(points, e);
        const auto begin = points.begin() + s, end = points.begin() + e + 1;
        if (std::ranges::all_of(begin, end, &CGlyphPoint::IsSelected) && DeleteDuplicateOnCurvePoints(points, s, e))
            removed = true;
        e = s - 1;
    }
    return removed;
}

bool CanMakeContourStart(const std::vector<CGlyphPoint>& points, int target)
{
    if (target < 0 || size_t(target) >= points.size())
        return false;
    const CGlyphPoint& t = points[size_t(target)];
    if (t.IsContourStart() || !t.IsOnCurve())
        return false;
    for (size_t i = size_t(target); i < points.size(); ++i) {
        if (points[i].IsContourEnd())
            return true;
        if (i > size_t(target) && points[i].IsContourStart())
            return false;
    }
    return false;
}

bool MakeContourStart(std::vector<CGlyphPoint>& points, int target)
{
    CheckIndex(points, target);
    if (!CanMakeContourStart(points, target))
        return false;
    const int first = FindContourStart(points, target);
    const int last = FindContourEnd(points, target);
    RotateContour(points, first, last, target);
    return true;
}

// --- Added points -------------------------------------------------------------------------------

int InsertMidpoint(std::vector<CGlyphPoint>& points, int target, bool onCurve)
{
    CheckIndex(points, target);
    const CGlyphPoint& t = points[size_t(target)];
    int from = target - 1, at = target;
    uint16_t flags = onCurve ? kPointOnCurve : 0;
    if (t.IsContourStart()) {
        // The closing segment, from the contour's end back to its start.
        from = ClosedContourEnd(points, target);
        if (from < 0)
            return -1;
        at = from + 1;
        points[size_t(from)].flags &= uint16_t(~kPointContourEnd);
        flags |= kPointContourEnd;
    } else if (from < 0) {
        return -1;   // a first point outside any contour has no segment before it
    }
    const CGlyphPoint& a = points[size_t(from)];
    const CGlyphPoint& b = points[size_t(target)];
    // Integer division truncates toward zero, as the midpoint is meant to.
    const CGlyphPoint mid(int32_t((int32_t(a.x) + b.x) / 2), int32_t((int32_t(a.y) + b.y) / 2), int32_t(flags));
    points.insert(points.begin() + at, mid);
    SelectOnly(points, at);
    return at;
}

KvAddPointPlan PlanAddPoint(const std::vector<CGlyphPoint>& points)
{
    KvAddPointPlan plan;
    const int n = int(points.size());
    const auto firstSelected = std::ranges::find_if(points.begin(), points.end(), &CGlyphPoint::IsSelected);
    const int s = int(firstSelected - points.begin());
    if (n == 0 || (s == n && points.back().IsContourEnd())) {
        plan.kind = KvAddPointCase::NewContour;
        plan.insertAt = n;
        plan.disableContourEnd = true;
        plan.disableOffCurve = true;
    } else if (s == n) {
        plan.kind = KvAddPointCase::ContinueOpen;
        plan.insertAt = n;
        // A contour of one point cannot end yet.
        plan.disableContourEnd = points.back().IsContourStart();
    } else if (s == 0) {
        plan.kind = KvAddPointCase::Refused;
    } else {
        plan.kind = KvAddPointCase::InsertBefore;
        plan.insertAt = s;
        plan.disableContourEnd = true;
        plan.contourEnd = points[size_t(s)].IsContourStart();
    }
    return plan;
}

int ApplyAddPoint(std::vector<CGlyphPoint>& points, const KvAddPointPlan& plan, int32_t x, int32_t y,
                  bool offCurve, bool contourEnd)
{
    const int16_t px = int16_t(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX));
    const int16_t py = int16_t(std::clamp<int32_t>(y, INT16_MIN, INT16_MAX));
    switch (plan.kind) {
    case KvAddPointCase::Refused: return -1;
    case KvAddPointCase::NewContour:
        points.emplace_back(px, py, uint16_t(kPointContourStart | kPointOnCurve));
        return int(points.size()) - 1;
    case KvAddPointCase::ContinueOpen: {
        const bool end = plan.disableContourEnd ? false : contourEnd;
        const uint16_t flags = uint16_t((end ? kPointContourEnd : 0) | (offCurve ? 0 : kPointOnCurve));
        if (end && !points.empty())
            points.back().flags &= uint16_t(~kPointContourEnd);
        points.emplace_back(px, py, flags);
        return int(points.size()) - 1;
    }
    case KvAddPointCase::InsertBefore: {
        const int at = plan.insertAt;
        CheckIndex(points, at);
        // Before a contour start the point can only end the contour before it: it
        // takes over that contour's end flag, so each contour keeps one end.
        const bool end = points[size_t(at)].IsContourStart() && at > 0;
        const uint16_t flags = uint16_t((end ? kPointContourEnd : 0) | (offCurve ? 0 : kPointOnCurve));
        if (end)
            points[size_t(at) - 1].flags &= uint16_t(~kPointContourEnd);
        points.insert(points.begin() + at, CGlyphPoint(px, py, flags));
        return at;
    }
    }
    return -1;
}

// --- Bold and thin -------------------------------------------------------------------------------

namespace {

// Slopes closer than this count as parallel edges.
constexpr double kParallelSlopeTolerance = 1e-11;
// A corner moves at most this many times the amount from where it was: without a limit
// an edge that nearly folds back on itself sends the crossing of the shifted lines
// arbitrarily far away. Only a spike sharper than about 11.5 degrees reaches it (the
// customary miter limit of stroking); in IPAex Gothic and IPAex Mincho about one corner
// in ten thousand is that sharp, the sharpest moving some 25 times the amount.
constexpr double kSpikeReachFactor = 10.0;
// A shifted coordinate this close to a whole number is that number before truncation:
// sin(pi) is not quite 0, and 4 - 3.7e-16 must not truncate to 3.
constexpr double kWholeUnitTolerance = 1e-9;

double TruncateWhole(double v)
{
    const double whole = std::round(v);
    return std::fabs(v - whole) < kWholeUnitTolerance ? whole : std::trunc(v);
}

// The corner cur moved by d to the left of both edges prev→cur and cur→next (right for a
// negative d): where the shifted lines cross, x rounded first and y then taken on the
// second line at that x. A vertical edge gives x its shifted x, truncated; parallel
// edges move the point along the outgoing edge's normal, truncated.
CGlyphPoint MoveCornerPoint(const CGlyphPoint& prev, const CGlyphPoint& cur, const CGlyphPoint& next, double d)
{
    const KvShiftedCornerEdges e = ShiftCornerEdges(prev, cur, next, d);
    const auto shiftedOnly = [&] {
        return CGlyphPoint(kvnum::TruncateToInt16(TruncateWhole(e.bx)), kvnum::TruncateToInt16(TruncateWhole(e.by)),
                           cur.flags);
    };
    double x = 0, y = 0;
    double exactX = 0, exactY = 0;   // the crossing itself
    if (e.dx1 == 0 && e.dx2 == 0)
        return shiftedOnly();
    if (e.dx1 == 0) {
        exactX = x = TruncateWhole(e.ax);
        exactY = y = double(e.dy2) / double(e.dx2) * (x - e.bx) + e.by;
    } else if (e.dx2 == 0) {
        exactX = x = TruncateWhole(e.bx);
        exactY = y = double(e.dy1) / double(e.dx1) * (x - e.ax) + e.ay;
    } else {
        const double s1 = double(e.dy1) / double(e.dx1), s2 = double(e.dy2) / double(e.dx2);
        if (std::fabs(s1 - s2) < kParallelSlopeTolerance)
            return shiftedOnly();
        exactX = (s1 * e.ax + (e.by - e.ay) - s2 * e.bx) / (s1 - s2);
        exactY = (exactX - e.bx) * s2 + e.by;
        x = double(kvnum::Round(exactX));
        y = (x - e.bx) * s2 + e.by;
    }
    const double reach = kSpikeReachFactor * std::fabs(d);
    const double moveX = exactX - cur.x, moveY = exactY - cur.y;
    const double moved = std::hypot(moveX, moveY);
    if (moved > reach) {
        // A spike: the point goes the same way, as far as the limit allows.
        const double scale = reach / moved;
        return CGlyphPoint(kvnum::RoundToInt16(cur.x + moveX * scale), kvnum::RoundToInt16(cur.y + moveY * scale),
                           cur.flags);
    }
    return CGlyphPoint(kvnum::RoundToInt16(x), kvnum::RoundToInt16(y), cur.flags);
}

}   // namespace

CGlyphPoint ThickenPoint(CGlyphPoint prev, CGlyphPoint cur, CGlyphPoint next, int amount)
{
    return MoveCornerPoint(prev, cur, next, double(amount));
}

CGlyphPoint ThinPoint(CGlyphPoint prev, CGlyphPoint cur, CGlyphPoint next, int amount)
{
    return MoveCornerPoint(prev, cur, next, -double(amount));
}

bool ThickenSelection(std::vector<CGlyphPoint>& points, int amount, bool bold)
{
    const int n = int(points.size());
    if (n <= 2)
        return false;
    // Every point moves by the positions its neighbours had before the command.
    const std::vector<CGlyphPoint> copy = points;
    bool moved = false;
    for (int i = 0; i < n; ++i) {
        const CGlyphPoint& p = copy[size_t(i)];
        if (!p.IsSelected())
            continue;
        const int prev = p.IsContourStart() ? FindContourEnd(copy, i) : i - 1;
        const int next = p.IsContourEnd() ? FindContourStart(copy, i) : i + 1;
        if (prev < 0 || next < 0 || next >= n || prev == i || next == i)
            continue;
        const CGlyphPoint q = bold ? ThickenPoint(copy[size_t(prev)], p, copy[size_t(next)], amount)
                                   : ThinPoint(copy[size_t(prev)], p, copy[size_t(next)], amount);
        if (!(q == p)) {
            points[size_t(i)] = q;
            moved = true;
        }
    }
    return moved;
}
