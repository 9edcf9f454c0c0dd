/*
 * Edits outlines in place in the caller's point array, where the start and end flags are the only
 * record of where a contour lies. The tools that add an extreme point pick an off-curve point,
 * build the quadratic around it, solve for the parameter of its extremum and pass that to
 * AddOnCurvePointAtParameter, which splits the curve and ends with DeleteDuplicateOnCurvePoints.
 * Most removal functions mark points during a scan and compact the array once, so indices hold
 * while scanning. Insertion, removal and rotation can all leave an index held by a caller pointing
 * at a different point. Bounds are computed without changing the outline, and the sorting and
 * rotating copies append to a separate array.
 */
#include "document/contourops.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/checkedarray.h"
#include "geometry/contourpath.h"
#include "geometry/quadsegment.h"
#include "geometry/tolerances.h"
#include "platform/numbers.h"

namespace {

// Both limits of a contour as one mask, so that a rotation can clear them without touching the
// on-curve or selection flags.
constexpr uint16_t kContourFlags = kPointContourStart | kPointContourEnd;

bool SamePosition(const CGlyphPoint& a, const CGlyphPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

// The quadratic curve through an off-curve point: S, the point itself and E.
struct CurveAround {
    tagDBPOINT start;
    tagDBPOINT control;
    tagDBPOINT end;
    // Both indices refer to the array as it was when the curve was built; an insertion before them
    // makes them stale.
    int previous = -1;   // index of the point before the control point
    int next = -1;       // index of the point after it (the contour start after its end)
};

// The curve around the off-curve point at index. Its ends are the neighbours when they
// are on-curve, else the midpoints towards them. False when a neighbour is missing (an
// open contour's last point, or the first point of the array outside a contour).
bool CurveAroundOffCurve(const std::vector<CGlyphPoint>& points, int index, CurveAround& curve)
{
    const int n = int(points.size());
    const CGlyphPoint& p = points[size_t(index)];
    // The search wraps inside the contour: the start's predecessor is the contour end and the
    // end's successor is the contour start. A lone point with both flags becomes its own neighbour
    // on both sides, which gives a curve collapsed onto that point.
    const int previous = p.IsContourStart() ? FindContourEnd(points, index) : index - 1;
    const int next = p.IsContourEnd() ? FindContourStart(points, index) : index + 1;
    // previous is negative for index 0 without a start flag, and for a start whose contour has no
    // end flag after it. next reaches n for a last point without an end flag.
    if (previous < 0 || next >= n)
        return false;
    const CGlyphPoint& a = points[size_t(previous)];
    const CGlyphPoint& b = points[size_t(next)];
    curve.control = {double(p.x), double(p.y)};
    // Off-curve neighbours meet the curve halfway: control (10, 20) after an off-curve (0, 0)
    // starts at (5, 10). The sums are taken in doubles, so a half such as 10.5 survives until a
    // point is actually stored.
    curve.start = a.IsOnCurve() ? tagDBPOINT{double(a.x), double(a.y)}
                                : tagDBPOINT{(double(a.x) + p.x) / 2.0, (double(a.y) + p.y) / 2.0};
    curve.end = b.IsOnCurve() ? tagDBPOINT{double(b.x), double(b.y)}
                              : tagDBPOINT{(double(p.x) + b.x) / 2.0, (double(p.y) + b.y) / 2.0};
    curve.previous = previous;
    curve.next = next;
    return true;
}

// Parameter where the curve is stationary along the axis. It is not limited to 0..1, so callers
// must clamp or reject it. An axis value other than kAxisX is treated as y.
double ExtremumParam(const CurveAround& c, int axis)
{
    return axis == kAxisX ? QuadExtremumParamX(c.start.x, c.start.y, c.control.x, c.control.y, c.end.x, c.end.y)
                          : QuadExtremumParamY(c.start.x, c.start.y, c.control.x, c.control.y, c.end.x, c.end.y);
}

tagDBPOINT PointOnCurve(const CurveAround& c, double t)
{
    tagDBPOINT q;
    QuadPointAt(c.start.x, c.start.y, c.control.x, c.control.y, c.end.x, c.end.y, t, q.x, q.y);
    return q;
}

CGlyphPoint RoundedPoint(const tagDBPOINT& p, uint16_t flags)
{
    return CGlyphPoint(kvnum::RoundToInt16(p.x), kvnum::RoundToInt16(p.y), flags);
}

// The last index of the contour holding index: its end, or the array's last point for
// an open contour.
int ContourLastIndex(const std::vector<CGlyphPoint>& points, int index)
{
    const int end = FindContourEnd(points, index);
    return end < 0 ? int(points.size()) - 1 : end;
}

// Removes the points whose mark is set, keeping the order of the others.
template <class Point>
void RemoveMarked(std::vector<Point>& points, const std::vector<char>& marks)
{
    size_t kept = 0;
    for (size_t i = 0; i < points.size(); ++i)
        if (!marks[i])
            points[kept++] = points[i];
    points.resize(kept);
}

template <class Point>
double PolygonArea(const std::vector<Point>& points, int first, int last)
{
    CheckIndex(first, points.size());
    CheckIndex(last, points.size());
    if (first > last)
        return 0.0;
    // Shoelace sum in 64 bits: products of 16-bit coordinates summed over many points.
    int64_t sum = 0;
    // Each point contributes its y times the x difference of its two neighbours, wrapping at both
    // ends. For the square (0,0), (10,0), (10,10), (0,10) the terms are 0, 0, 100 and 100, and
    // half of 200 is 100. The sign depends on the direction of the contour and is dropped. With
    // two points both neighbours are the same point, so the area is 0.
    for (int i = first; i <= last; ++i) {
        const Point& before = points[size_t(i == first ? last : i - 1)];
        const Point& after = points[size_t(i == last ? first : i + 1)];
        sum += (int64_t(before.x) - after.x) * points[size_t(i)].y;
    }
    return std::fabs(double(sum)) / 2.0;
}

template <class Point>
bool RemoveShortContoursOf(std::vector<Point>& points, double threshold)
{
    std::vector<char> marks(points.size(), 0);
    bool removed = false;
    int end = -1;
    // From the last point back: an end marks the contour that its start closes.
    for (int i = int(points.size()) - 1; i >= 0; --i) {
        const Point& p = points[size_t(i)];
        // A point carrying both flags is not recorded as an end, so a one-point contour reaches
        // the start branch with no end of its own.
        if (p.IsContourEnd() && !p.IsContourStart()) {
            end = i;
            continue;
        }
        if (!p.IsContourStart())
            continue;
        if (end >= 0 && PolygonArea(points, i, end) <= threshold) {
            // Marks both limits as well; the + 1 is there because the fill range excludes its last
            // iterator.
            std::fill(marks.begin() + i, marks.begin() + end + 1, char(1));
            removed = true;
        }
        // Forgets the end once its start is found, so that an earlier start without an end cannot
        // be paired with this contour's end.
        end = -1;
    }
    if (removed)
        RemoveMarked(points, marks);
    return removed;
}

// The extreme point of the contour holding index along one axis (greatest when
// greatest is set); the later of equal points when it is on-curve.
int FindContourExtreme(const std::vector<CGlyphPoint>& points, int first, int last, int axis, bool greatest)
{
    // Compares the stored points, control points included, not the curve. The curve's true
    // extremum is worked out later from the point chosen here.
    auto value = [&](int i) { return axis == kAxisX ? points[size_t(i)].x : points[size_t(i)].y; };
    int best = first;
    for (int i = first + 1; i <= last; ++i) {
        const int v = value(i), b = value(best);
        const bool better = greatest ? v > b : v < b;
        // On a tie an on-curve point takes over and a later off-curve point does not take it back.
        // So when an on-curve point already sits at the extreme value it is the result, and
        // InsertAtCurveExtreme then leaves the outline alone.
        if (better || (v == b && points[size_t(i)].IsOnCurve()))
            best = i;
    }
    return best;
}

// Inserts at the extremum of the curve through the extreme point when that point is
// off-curve.
bool InsertAtCurveExtreme(std::vector<CGlyphPoint>& points, int extreme, int axis)
{
    if (points[size_t(extreme)].IsOnCurve())
        return false;
    CurveAround curve;
    if (!CurveAroundOffCurve(points, extreme, curve))
        return false;
    const double t = ExtremumParam(curve, axis);
    // Written as a negated range test so that a NaN parameter is rejected too. For (0,0), control
    // (50,100), (100,0) along y the parameter is (0 - 100) / (0 - 200 + 0) = 0.5, and the new
    // point lands at (50, 50), halfway up to the control point.
    if (!(t >= -kParameterTolerance && t <= 1.0 + kParameterTolerance))
        return false;
    return AddOnCurvePointAtParameter(points, extreme, t);
}

bool AddContourExtremePoint(std::vector<CGlyphPoint>& points, int index, int axis, bool greatest)
{
    if (!IsValidIndex(index, points.size()))
        return false;
    const int first = FindContourStart(points, index);
    const int last = ContourLastIndex(points, index);
    if (first > last)
        return false;
    return InsertAtCurveExtreme(points, FindContourExtreme(points, first, last, axis, greatest), axis);
}

} // namespace

// Rotates the contour first..last to begin at newFirst: the contour flags are cleared
// and set again on the new first and last points.
void RotateContour(std::vector<CGlyphPoint>& points, int first, int last, int newFirst)
{
    // newFirst must lie in first..last. With first 2, last 5 and newFirst 4 the old indices end up
    // in the order 4, 5, 2, 3. The remaining flags travel with their points; only the contour
    // flags belong to positions and are rebuilt below.
    std::rotate(points.begin() + first, points.begin() + newFirst, points.begin() + last + 1);
    for (int i = first; i <= last; ++i)
        points[size_t(i)].flags &= uint16_t(~kContourFlags);
    points[size_t(first)].flags |= kPointContourStart;
    points[size_t(last)].flags |= kPointContourEnd;
}

int FindContourEnd(const std::vector<CGlyphPoint>& points, int index)
{
    // A negative index searches from the beginning, and an index past the array finds nothing.
    for (int i = std::max(index, 0); i < int(points.size()); ++i)
        if (points[size_t(i)].IsContourEnd())
            return i;
    return -1;
}

int FindContourStart(const std::vector<CGlyphPoint>& points, int index)
{
    // An index past the array is pulled back to the last point. The result 0 can mean either a
    // start at 0 or no start at all, so callers that care must test the flag.
    for (int i = std::min(index, int(points.size()) - 1); i >= 0; --i)
        if (points[size_t(i)].IsContourStart())
            return i;
    return 0;
}

int FindLastContourStart(const std::vector<CGlyphPoint>& points)
{
    return FindContourStart(points, int(points.size()) - 1);
}

bool DeleteDuplicateOnCurvePoints(std::vector<CGlyphPoint>& points, int first, int last)
{
    CheckIndex(first, points.size());
    CheckIndex(last, points.size());
    if (first > last)
        return false;
    std::vector<char> marks(points.size(), 0);
    int marked = 0;
    auto mark = [&](int i) {
        if (!marks[size_t(i)]) {
            marks[size_t(i)] = 1;
            ++marked;
        }
    };
    // Goes backwards so that an end flag handed to b - 1 is seen on the next step. With A, B, C,
    // A, A the last A is marked and the fourth point becomes the end; that one is then found on
    // the start as well, is marked, and C ends the contour.
    for (int b = last; b >= first; --b) {
        CGlyphPoint& p = points[size_t(b)];
        if (!p.IsOnCurve())
            continue;
        if (p.IsContourEnd() && SamePosition(p, points[size_t(first)])) {
            // A closing point on the start: the point before it ends the contour.
            mark(b);
            if (first < b - 1)
                points[size_t(b - 1)].flags |= kPointContourEnd;
        } else if (b + 1 <= last && points[size_t(b + 1)].IsOnCurve() && SamePosition(points[size_t(b + 1)], p)) {
            // The later point of a pair goes, so the contour's first point and its start flag
            // survive a run of equal points. If the later one was the end, its flag has to move to
            // p or the contour would run into the next one.
            mark(b + 1);
            if (points[size_t(b + 1)].IsContourEnd())
                p.flags |= kPointContourEnd;
        }
    }
    // Counts the points that would remain, not the duplicates found: a two-point contour is erased
    // even when nothing was marked. Erasing the range directly is enough here, because marks are
    // set only inside first..last.
    if (last - first + 1 - marked < 3) {
        points.erase(points.begin() + first, points.begin() + last + 1);
        return true;
    }
    if (marked == 0)
        return false;
    RemoveMarked(points, marks);
    return true;
}

bool AddOnCurvePointAtParameter(std::vector<CGlyphPoint>& points, int index, double t)
{
    CheckIndex(index, points.size());
    // A copy, because the insertions below can reallocate the array and would leave a reference
    // dangling.
    const CGlyphPoint p = points[size_t(index)];
    if (index == int(points.size()) - 1 && !p.IsContourEnd())
        return false;
    // Only control points are split; a control point that starts its contour is never
    // produced by the editor (contours begin on-curve) and is left alone.
    if (p.IsOnCurve() || p.IsContourStart())
        return false;
    if (index == 0)
        throw InvalidArgumentException(QStringLiteral("control point %1 has no previous point").arg(index));
    CurveAround curve;
    if (!CurveAroundOffCurve(points, index, curve))
        return false;

    int at = index;
    // True while the control point still owns the contour's end flag. The flag must finish on
    // whichever point comes last, so each step below either passes it on or leaves this set for
    // step 3.
    bool carriesEnd = p.IsContourEnd();
    // 1. An implied end point becomes a real one after the control point.
    if (!points[size_t(curve.next)].IsOnCurve()) {
        // For a control point (100, 0) that ends a contour starting off-curve at (0, 50), the
        // implied point (50, 25) is appended after it and becomes the contour's new end.
        const uint16_t flags = carriesEnd ? uint16_t(kPointOnCurve | kPointContourEnd) : kPointOnCurve;
        points.insert(points.begin() + at + 1, RoundedPoint(curve.end, flags));
        if (carriesEnd) {
            points[size_t(at)].flags &= uint16_t(~kPointContourEnd);
            carriesEnd = false;
        }
    }
    // 2. An implied start point becomes a real one before it.
    if (!points[size_t(curve.previous)].IsOnCurve()) {
        points.insert(points.begin() + at, RoundedPoint(curve.start, kPointOnCurve));
        ++at;
    }
    // 3. The control point gives way to the two halves.
    std::vector<tagDBPOINT> split;
    // The split is read as start, first control, middle, second control, end. Halving (0,0),
    // (50,100), (100,0) gives controls (25, 50) and (75, 50) around the middle (50, 50). It works
    // on the unrounded ends, so rounding in steps 1 and 2 does not bend the halves.
    SplitQuadSegmentAt(curve.start.x, curve.start.y, curve.control.x, curve.control.y, curve.end.x, curve.end.y, t,
                       split);
    const CGlyphPoint startPoint = points[size_t(at - 1)];
    // If the control point still carries the end flag, the curve closes onto the contour start,
    // which is on-curve here because step 1 would otherwise have taken the flag. In the other case
    // the end point directly follows.
    const CGlyphPoint endPoint = carriesEnd ? points[size_t(FindContourStart(points, at))] : points[size_t(at + 1)];
    const CGlyphPoint c1 = RoundedPoint(split[1], 0);
    CGlyphPoint middle = RoundedPoint(split[2], kPointOnCurve);
    CGlyphPoint c2 = RoundedPoint(split[3], 0);
    // Compared after rounding, because a control point equal to its end adds nothing to the curve.
    // At t = 0 the first half shrinks to a point and c1 is dropped, while c2 equals the old
    // control point.
    const bool keepC1 = !SamePosition(c1, startPoint);
    const bool keepC2 = !SamePosition(c2, endPoint);
    if (carriesEnd) {
        if (keepC2)
            c2.flags |= kPointContourEnd;
        else
            middle.flags |= kPointContourEnd;
    }
    std::vector<CGlyphPoint> replacement;
    if (keepC1)
        replacement.push_back(c1);
    replacement.push_back(middle);
    if (keepC2)
        replacement.push_back(c2);
    points.erase(points.begin() + at);
    points.insert(points.begin() + at, replacement.begin(), replacement.end());
    // The contour is located afresh from the middle point, as the insertions have moved its
    // limits.
    const int middleIndex = at + (keepC1 ? 1 : 0);
    // 4. Rounding may have put the new point onto a neighbour.
    DeleteDuplicateOnCurvePoints(points, FindContourStart(points, middleIndex), ContourLastIndex(points, middleIndex));
    return true;
}

bool AddExtremePointsNearClick(std::vector<CGlyphPoint>& points, double clickX, double clickY, int hitIndex)
{
    const int n = int(points.size());
    if (!IsValidIndex(hitIndex, points.size()))
        return false;
    // The run of control points around the hit, from the on-curve point before it (F)
    // to the one after it (L, the contour start when the contour ends first).
    int first = -1;
    for (int i = hitIndex; i >= 0; --i) {
        if (points[size_t(i)].IsOnCurve()) {
            first = i;
            break;
        }
        if (points[size_t(i)].IsContourStart())
            break;
    }
    // A contour's on-curve end is refused, since the points that follow it in the array belong to
    // another contour.
    if (first < 0 || points[size_t(first)].IsContourEnd())
        return false;
    std::vector<int> run;
    for (int i = first; i < hitIndex; ++i)
        run.push_back(i);
    int last = -1;
    for (int k = hitIndex;; ++k) {
        if (k >= n)
            return false;
        // The hit itself does not close the run: for a hit on an on-curve point the run starts
        // there and goes on to the next on-curve point. Reaching the end of the array first means
        // an open contour, which is refused.
        if (k != hitIndex && points[size_t(k)].IsOnCurve()) {
            last = k;
            run.push_back(k);
            break;
        }
        run.push_back(k);
        if (points[size_t(k)].IsContourEnd()) {
            last = FindContourStart(points, k);
            run.push_back(last);
            break;
        }
    }
    // Candidates: greatest x, least x, greatest y (the later of equals), least y (the
    // earlier of equals).
    enum { kGreatestX, kLeastX, kGreatestY, kLeastY, kCandidates };
    // run[0] is the point at first, so a candidate that no other point beats stays on first and is
    // discarded below.
    int candidate[kCandidates] = {run[0], run[0], run[0], run[0]};
    for (size_t r = 1; r < run.size(); ++r) {
        const CGlyphPoint& q = points[size_t(run[r])];
        if (q.x >= points[size_t(candidate[kGreatestX])].x)
            candidate[kGreatestX] = run[r];
        if (q.x <= points[size_t(candidate[kLeastX])].x)
            candidate[kLeastX] = run[r];
        if (q.y >= points[size_t(candidate[kGreatestY])].y)
            candidate[kGreatestY] = run[r];
        if (q.y < points[size_t(candidate[kLeastY])].y)
            candidate[kLeastY] = run[r];
    }
    const CGlyphPoint& f = points[size_t(first)];
    const CGlyphPoint& l = points[size_t(last)];
    int chosen = -1;
    double chosenDistance = std::numeric_limits<double>::infinity();
    for (int c = 0; c < kCandidates; ++c) {
        const int i = candidate[c];
        const CGlyphPoint& q = points[size_t(i)];
        const bool alongX = c == kGreatestX || c == kLeastX;
        const int v = alongX ? q.x : q.y;
        // A control point level with either end of the run on its axis is not a real extreme
        // there. With ends at y 0 and 80 and a control point at y 80, the curve only rises to its
        // end, so that candidate is passed over.
        if (i == first || i == last || v == (alongX ? f.x : f.y) || v == (alongX ? l.x : l.y))
            continue;
        const double dx = q.x - clickX, dy = q.y - clickY;
        // The squared distance is enough for comparing. On equal distances the earlier candidate
        // in the enum order stays.
        const double d = dx * dx + dy * dy;
        if (d < chosenDistance) {
            chosen = i;
            chosenDistance = d;
        }
    }
    if (chosen < 0 || points[size_t(chosen)].IsOnCurve())
        return false;
    CurveAround curve;
    if (!CurveAroundOffCurve(points, chosen, curve))
        return false;
    // Taken together the tests accept only parameters more than the tolerance inside 0 and 1. An
    // extremum at an end of the curve would just duplicate the point already there. NaN fails the
    // first comparison.
    auto counts = [](double t) {
        return t > -kParameterTolerance && t < 1.0 + kParameterTolerance && !(std::fabs(t) <= kParameterTolerance)
               && !(std::fabs(t - 1.0) <= kParameterTolerance);
    };
    const double tx = ExtremumParam(curve, kAxisX), ty = ExtremumParam(curve, kAxisY);
    const bool useX = counts(tx), useY = counts(ty);
    double t = 0.0;
    if (useX && useY) {
        auto distance = [&](double u) {
            const tagDBPOINT q = PointOnCurve(curve, u);
            return (q.x - clickX) * (q.x - clickX) + (q.y - clickY) * (q.y - clickY);
        };
        // When the curve turns in both axes, the extremum nearer the click on the curve itself
        // decides; a tie goes to the y extremum.
        t = distance(tx) < distance(ty) ? tx : ty;
    } else if (useX) {
        t = tx;
    } else if (useY) {
        t = ty;
    } else {
        return false;
    }
    return AddOnCurvePointAtParameter(points, chosen, t);
}

bool AddLeftExtremePoint(std::vector<CGlyphPoint>& points, int index)
{
    return AddContourExtremePoint(points, index, kAxisX, false);
}

bool AddRightExtremePoint(std::vector<CGlyphPoint>& points, int index)
{
    return AddContourExtremePoint(points, index, kAxisX, true);
}

bool AddBottomExtremePoint(std::vector<CGlyphPoint>& points, int index)
{
    return AddContourExtremePoint(points, index, kAxisY, false);
}

bool AddTopExtremePoint(std::vector<CGlyphPoint>& points, int index)
{
    return AddContourExtremePoint(points, index, kAxisY, true);
}

bool AddGlyphTopExtremePoint(std::vector<CGlyphPoint>& points)
{
    if (points.empty())
        return false;
    // The whole array is searched as if it were one contour; the curve around the winner still
    // wraps within its own contour.
    return InsertAtCurveExtreme(points, FindContourExtreme(points, 0, int(points.size()) - 1, kAxisY, true), kAxisY);
}

int StartContourAtOnCurvePoint(std::vector<CGlyphPoint>& points, int index)
{
    if (!IsValidIndex(index, points.size()) || !points[size_t(index)].IsContourStart())
        return index;
    const int last = FindContourEnd(points, index);
    if (last < 0)
        return index;
    // The search begins after the start, so a contour whose start is already on-curve is moved as
    // well.
    for (int j = index + 1; j <= last; ++j) {
        if (points[size_t(j)].IsOnCurve()) {
            RotateContour(points, index, last, j);
            // The old start lands behind the last - j + 1 points that moved to the front. With
            // index 0, last 5 and j 2 the order becomes 2, 3, 4, 5, 0, 1, and the old start is at
            // 4.
            return index + (last - j + 1);
        }
    }
    return index;
}

bool MoveSelectedContourStarts(std::vector<CGlyphPoint>& points)
{
    bool moved = false;
    for (int s = 0; s < int(points.size()); ++s) {
        const CGlyphPoint& start = points[size_t(s)];
        if (!start.IsContourStart() || !(start.flags & kPointSelected))
            continue;
        const int last = FindContourEnd(points, s);
        // Without an end flag from here on, no later contour can be complete either, so the scan
        // stops.
        if (last < 0)
            break;
        for (int j = s + 1; j <= last; ++j) {
            const CGlyphPoint& q = points[size_t(j)];
            if (q.IsOnCurve() && !(q.flags & kPointSelected)) {
                RotateContour(points, s, last, j);
                moved = true;
                break;
            }
        }
        // A rotation keeps the contour in the same index range, so the next one begins at last + 1
        // whether or not this one moved.
        s = last;
    }
    return moved;
}

bool RemoveTinyContours(std::vector<CGlyphPoint>& points)
{
    std::vector<char> marks(points.size(), 0);
    bool removed = false;
    int end = -1;
    for (int i = int(points.size()) - 1; i >= 0; --i) {
        const CGlyphPoint& p = points[size_t(i)];
        // end still describes the points after i, because it is updated only below this test. So
        // end == i + 1 means that the very next point closes the contour.
        if (p.IsContourStart() && end == i + 1 && !p.IsContourEnd()) {
            marks[size_t(i)] = marks[size_t(i + 1)] = 1;
            removed = true;
        }
        if (p.IsContourEnd())
            end = i;
    }
    if (removed)
        RemoveMarked(points, marks);
    return removed;
}

bool RemoveShortContours(std::vector<CGlyphPoint>& points, double threshold)
{
    return RemoveShortContoursOf(points, threshold);
}

bool RemoveShortContoursBmp(std::vector<CBmpPoint>& points, double threshold)
{
    return RemoveShortContoursOf(points, threshold);
}

double ContourPolygonArea(const std::vector<CGlyphPoint>& points, int first, int last)
{
    return PolygonArea(points, first, last);
}

double ContourPolygonAreaBmp(const std::vector<CBmpPoint>& points, int first, int last)
{
    return PolygonArea(points, first, last);
}

bool RemoveImpliedOnCurvePoints(std::vector<CGlyphPoint>& points)
{
    std::vector<char> marks(points.size(), 0);
    bool any = false;
    const int n = int(points.size());
    int first = 0;
    for (int last = 0; last < n; ++last) {
        if (!points[size_t(last)].IsContourEnd())
            continue;
        // The box covers control points too. It is taken per contour before any mark is used, so
        // it describes the contour as it was passed in.
        int minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
        for (int i = first; i <= last; ++i) {
            minX = std::min<int>(minX, points[size_t(i)].x);
            maxX = std::max<int>(maxX, points[size_t(i)].x);
            minY = std::min<int>(minY, points[size_t(i)].y);
            maxY = std::max<int>(maxY, points[size_t(i)].y);
        }
        for (int i = first + 1; i < last; ++i) {
            const CGlyphPoint& p = points[size_t(i)];
            const CGlyphPoint& a = points[size_t(i - 1)];
            const CGlyphPoint& b = points[size_t(i + 1)];
            // Requiring both neighbours to be off-curve also means that neither can be marked in
            // this pass, so each midpoint is computed from points that stay.
            if (!p.IsOnCurve() || (p.flags & kContourFlags) || a.IsOnCurve() || b.IsOnCurve())
                continue;
            const int midX = kvnum::Round((double(a.x) + b.x) / 2.0);
            const int midY = kvnum::Round((double(a.y) + b.y) / 2.0);
            // One unit of slack absorbs the rounding of a stored midpoint. With neighbours at x 10
            // and 20 the midpoint is 15, and a point at x 14, 15 or 16 passes.
            if (std::abs(p.x - midX) > 1 || std::abs(p.y - midY) > 1)
                continue;
            // Extreme points stay: they keep the outline's box and its hinting anchors.
            if (p.x == minX || p.x == maxX || p.y == minY || p.y == maxY)
                continue;
            marks[size_t(i)] = 1;
            any = true;
        }
        first = last + 1;
    }
    if (any)
        RemoveMarked(points, marks);
    return any;
}

CDBPoint CurveExtremePoint(const std::vector<CGlyphPoint>& points, int index, int axis)
{
    const CGlyphPoint& p = At(points, index);
    CurveAround curve;
    if (p.IsOnCurve() || !CurveAroundOffCurve(points, index, curve))
        return {double(p.x), double(p.y)};
    // A curve monotonic along the axis has its stationary point outside the unit range
    // (or none: a zero denominator); its end nearer that point is then the extreme.
    double t = ExtremumParam(curve, axis);
    // The negated test also sends NaN to the start of the curve. For values 0, 10, 15 along the
    // axis the parameter is (0 - 10) / (0 - 20 + 15) = 2, which is clamped to 1 and gives the end
    // value 15.
    if (!(t >= 0.0))
        t = 0.0;
    else if (t > 1.0)
        t = 1.0;
    return CDBPoint(PointOnCurve(curve, t));
}

bool CalcOutlineBounds(const std::vector<CGlyphPoint>& points, CDBPoint& minPoint, CDBPoint& maxPoint)
{
    if (points.empty())
        return false;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double minX = kInf, minY = kInf, maxX = -kInf, maxY = -kInf;
    for (const CGlyphPoint& p : points) {
        if (!p.IsOnCurve())
            continue;
        minX = std::min<double>(minX, p.x);
        maxX = std::max<double>(maxX, p.x);
        minY = std::min<double>(minY, p.y);
        maxY = std::max<double>(maxY, p.y);
    }
    // Only curves whose control point lies outside the on-curve box can reach beyond
    // it; their tight box extends it. An outline without on-curve points starts from
    // an empty box, so every curve counts.
    double outMinX = minX, outMinY = minY, outMaxX = maxX, outMaxY = maxY;
    for (int i = 0; i < int(points.size()); ++i) {
        const CGlyphPoint& p = points[size_t(i)];
        // A quadratic stays within the triangle of its start, control and end. An implied end
        // beyond the box needs a control point beyond it on the same side, and that point passes
        // this test in its own right, so skipping the inner ones loses nothing.
        if (p.IsOnCurve() || (p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY))
            continue;
        CurveAround c;
        if (!CurveAroundOffCurve(points, i, c)) {
            // No curve (an open contour's last point): the point itself bounds it.
            c.start = c.control = c.end = {double(p.x), double(p.y)};
        }
        double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
        QuadBoundingBox(c.start.x, c.start.y, c.control.x, c.control.y, c.end.x, c.end.y, left, top, right, bottom);
        // Tested against the on-curve box, not the growing one, so the result does not depend on
        // the order of the points. On-curve (0,0) and (100,0) with control (50,100) give a
        // greatest y of 50, not 100.
        if (p.x < minX)
            outMinX = std::min(outMinX, left);
        if (p.x > maxX)
            outMaxX = std::max(outMaxX, right);
        if (p.y < minY)
            outMinY = std::min(outMinY, bottom);
        if (p.y > maxY)
            outMaxY = std::max(outMaxY, top);
    }
    minPoint = CDBPoint(outMinX, outMinY);
    maxPoint = CDBPoint(outMaxX, outMaxY);
    return true;
}

// points and out must be different arrays: growing out would invalidate the iterators that read
// from points.
void RotateContoursToExtremePoint(const std::vector<CGlyphPoint>& points, std::vector<CGlyphPoint>& out, int mode)
{
    const int n = int(points.size());
    int first = 0;
    for (int last = 0; last < n; ++last) {
        if (!points[size_t(last)].IsContourEnd())
            continue;
        // Stays -1 when the contour has no on-curve point. Points equal in both coordinates keep
        // the earlier one.
        int best = -1;
        for (int i = first; i <= last; ++i) {
            const CGlyphPoint& q = points[size_t(i)];
            if (!q.IsOnCurve())
                continue;
            if (best < 0) {
                best = i;
                continue;
            }
            const CGlyphPoint& b = points[size_t(best)];
            bool better = false;
            switch (mode) {
            case kRotateToBottom: better = q.y < b.y || (q.y == b.y && q.x < b.x); break;
            case kRotateToTop: better = q.y > b.y || (q.y == b.y && q.x < b.x); break;
            case kRotateToLeft: better = q.x < b.x || (q.x == b.x && q.y < b.y); break;
            case kRotateToRight: better = q.x > b.x || (q.x == b.x && q.y < b.y); break;
            default: break;
            }
            if (better)
                best = i;
        }
        const size_t from = out.size();
        if (best < 0 || mode < kRotateToBottom || mode > kRotateToRight) {
            out.insert(out.end(), points.begin() + first, points.begin() + last + 1);
        } else {
            // The tail from best goes first, then the part before it. When best is first the
            // second range is empty and the order is unchanged.
            out.insert(out.end(), points.begin() + best, points.begin() + last + 1);
            out.insert(out.end(), points.begin() + first, points.begin() + best);
            for (size_t i = from; i < out.size(); ++i)
                out[i].flags &= uint16_t(~kContourFlags);
            out[from].flags |= kPointContourStart;
            out.back().flags |= kPointContourEnd;
        }
        first = last + 1;
    }
    out.insert(out.end(), points.begin() + first, points.end());
}

void SortContoursBySize(const std::vector<CGlyphPoint>& points, std::vector<CGlyphPoint>& out)
{
    // Contour starts are 16-bit indices, as in a glyph: a longer array is not a glyph
    // and keeps its order.
    if (points.size() > size_t(UINT16_MAX) + 1) {
        // The limit is 65536 points, whose largest index 65535 still fits; beyond that the casts
        // below would wrap to wrong starts.
        out.insert(out.end(), points.begin(), points.end());
        return;
    }
    std::vector<uint16_t> starts;
    const int n = int(points.size());
    int first = 0;
    for (int last = 0; last < n; ++last) {
        if (points[size_t(last)].IsContourEnd()) {
            // A start is recorded only when its end is reached, so the lookup of the end in the
            // copy loop finds one for each entry.
            starts.push_back(uint16_t(first));
            first = last + 1;
        }
    }
    SortContourStarts(points, starts);
    for (const uint16_t s : starts) {
        const int last = FindContourEnd(points, s);
        out.insert(out.end(), points.begin() + s, points.begin() + last + 1);
    }
    // first now stands just after the last contour end, so this copies the unfinished remainder,
    // which may be empty.
    out.insert(out.end(), points.begin() + first, points.end());
}
