/*
 * Measures, subdivides and queries one quadratic curve segment by direct arithmetic on its three
 * points. Foot and line-crossing queries build polynomial coefficients, hand them to the solvers,
 * and then filter the roots by InUnitRange before any point is computed from them. The
 * nearest-point query samples the curve instead, and the on-curve test builds on it by evaluating
 * the curve again at the parameter found. Results leave through reference parameters, so the
 * return value tells which of them were written. No state is kept between calls.
 */
#include "geometry/quadsegment.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/solvers.h"

namespace {

// A parameter within kParameterTolerance of 0 or 1 still counts as inside.
inline bool InUnitRange(double r)
{
    return (0.0 <= r && r <= 1.0) || SameParameter(r, 0.0) || SameParameter(r, 1.0);
}

} // namespace

double QuadTangentAngle(double x0, double y0, double x1, double y1, double x2, double y2, double t)
{
    // Q'(t) = 2(P1 − P0) + 2(P0 − 2·P1 + P2)·t. Where both components vanish, as at t = 0 when P1
    // equals P0, atan2 gives 0 and not a limiting direction.
    const double dx = 2.0 * x1 - 2.0 * x0 + 2.0 * (x0 - 2.0 * x1 + x2) * t;
    const double dy = 2.0 * y1 - 2.0 * y0 + 2.0 * (y0 - 2.0 * y1 + y2) * t;
    return std::atan2(dy, dx);
}

double QuadExtremumParamX(double x0, double, double x1, double, double x2, double)
{
    // Solves x'(t) = 0, which is linear in t. For x = 0, 10, 0 this is −10 / −20 = 0.5; for 0, 1,
    // 4 it is −1 / 2 = −0.5, outside the segment, so callers must test the range themselves.
    return -(x1 - x0) / (x0 - 2.0 * x1 + x2);
}

double QuadExtremumParamY(double, double y0, double, double y1, double, double y2)
{
    return -(y1 - y0) / (y0 - 2.0 * y1 + y2);
}

namespace {

// Smallest and largest value of one coordinate over the segment.
void QuadRange(double v0, double v1, double v2, double& lo, double& hi)
{
    const double t = (v0 - v1) / (v0 - 2.0 * v1 + v2);
    // Starting from an end value makes ve neutral in the min and max below when there is no
    // interior extremum. For 0, 10, 0 the extremum is at t = 0.5 with ve = 5, so the range is 0..5
    // and does not reach the control value 10.
    double ve = v0;
    if (0.0 < t && t < 1.0)   // false for a zero denominator too
        ve = (1.0 - t) * (1.0 - t) * v0 + 2.0 * t * (1.0 - t) * v1 + t * t * v2;
    lo = std::min({v0, v2, ve});
    hi = std::max({v0, v2, ve});
}

} // namespace

void QuadBoundingBox(double x0, double y0, double x1, double y1, double x2, double y2, double& left,
                     double& top, double& right, double& bottom)
{
    QuadRange(x0, x1, x2, left, right);
    // The low value goes to bottom and the high one to top because y grows upwards.
    QuadRange(y0, y1, y2, bottom, top);
}

double QuadSegmentLength(double x0, double y0, double x1, double y1, double x2, double y2)
{
    // The control polygon is never shorter than the curve, so this many chords average about one
    // unit or less. For (0,0), (3,4), (6,0) it is 5 + 5 = 10, giving 10 chords.
    const double polygon = std::hypot(x1 - x0, y1 - y0) + std::hypot(x2 - x1, y2 - y1);
    // One chord per whole unit of control polygon; capped so that a non-finite or
    // absurd input cannot run for ever (font coordinates give at most ~185 000).
    const double capped = std::isfinite(polygon) ? std::min(polygon, 1e7) : 0.0;
    // Truncates, so 2.9 gives 2 chords. With 0 the loop does not run and nothing is divided by n.
    const int n = int(capped);
    double length = 0.0;
    double px = x0, py = y0;
    for (int i = 1; i <= n; ++i) {
        double x = 0.0, y = 0.0;
        QuadPointAt(x0, y0, x1, y1, x2, y2, double(i) / n, x, y);
        length += std::hypot(x - px, y - py);
        px = x;
        py = y;
    }
    return length;
}

double SquaredDistanceToSegment(const tagDBPOINT& a, const tagDBPOINT& b, const tagDBPOINT& q)
{
    const double abx = b.x - a.x, aby = b.y - a.y;
    const double len2 = abx * abx + aby * aby;
    // Projects q onto the line through a and b, as a fraction of the way from a to b. The clamp
    // then moves feet beyond an end back to it: a = (0,0), b = (10,0), q = (13,4) gives u = 1.3,
    // then 1, and the result 9 + 16 = 25.
    double u = len2 > 0.0 ? ((q.x - a.x) * abx + (q.y - a.y) * aby) / len2 : 0.0;
    u = std::clamp(u, 0.0, 1.0);
    const double dx = q.x - (a.x + u * abx), dy = q.y - (a.y + u * aby);
    return dx * dx + dy * dy;
}

void FlattenQuadSegment(double x0, double y0, double x1, double y1, double x2, double y2, int n,
                        std::vector<tagDBPOINT>& out)
{
    out.clear();
    // Also catches zero and negative n, which must not reach the size_t conversion or the division
    // by n.
    if (n <= 1) {
        out.push_back({x0, y0});
        out.push_back({x2, y2});
        return;
    }
    out.reserve(size_t(n) + 1);
    out.push_back({x0, y0});
    for (int i = 1; i < n; ++i) {
        tagDBPOINT p;
        QuadPointAt(x0, y0, x1, y1, x2, y2, double(i) / n, p.x, p.y);
        out.push_back(p);
    }
    // The ends are stored as given, not evaluated, so that neighbouring segments sharing an end
    // point meet without rounding differences.
    out.push_back({x2, y2});
}

void SplitQuadSegmentAt(double x0, double y0, double x1, double y1, double x2, double y2, double t,
                        std::vector<tagDBPOINT>& out)
{
    // Interpolates along P0P1, along P1P2, and then between those two results. For (0,0), (10,20),
    // (20,0) at t = 0.5: a = (5,10), b = (15,10), m = (10,10).
    const tagDBPOINT a{(x1 - x0) * t + x0, (y1 - y0) * t + y0};
    const tagDBPOINT b{(x2 - x1) * t + x1, (y2 - y1) * t + y1};
    const tagDBPOINT m{(b.x - a.x) * t + a.x, (b.y - a.y) * t + a.y};
    out.push_back({x0, y0});
    out.push_back(a);
    out.push_back(m);
    out.push_back(b);
    out.push_back({x2, y2});
}

void SplitQuadSegmentAtParams(double x0, double y0, double x1, double y1, double x2, double y2,
                              const std::vector<double>& params, std::vector<tagDBPOINT>& out)
{
    // Keeps the 2k + 3 rule for k = 0, and protects rest.front() below, which needs at least one
    // element.
    if (params.empty()) {
        out.push_back({x0, y0});
        out.push_back({x1, y1});
        out.push_back({x2, y2});
        return;
    }
    // Each step splits the remaining segment at the first parameter and maps the
    // others onto its second half; the same arithmetic as splitting the second half
    // again and again, without recursion.
    std::vector<double> rest(params);
    tagDBPOINT p0{x0, y0}, p1{x1, y1}, p2{x2, y2};
    bool first = true;
    for (;;) {
        const double t0 = rest.front();
        // Must be empty in each round: SplitQuadSegmentAt appends, so indices 0 to 4 would
        // otherwise still address the previous split.
        std::vector<tagDBPOINT> five;
        SplitQuadSegmentAt(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, t0, five);
        // P0 (only for the first piece: later pieces start at the previous M), A, M.
        if (first)
            out.push_back(five[0]);
        out.push_back(five[1]);
        out.push_back(five[2]);
        first = false;
        // With the last parameter used, the second half is itself the final piece, so its control
        // point and end complete the output.
        if (rest.size() == 1) {
            out.push_back(five[3]);
            out.push_back(five[4]);
            return;
        }
        std::vector<double> mapped;
        mapped.reserve(rest.size() - 1);
        // Maps t to (t − t0) / (1 − t0): for 0.25 and 0.5, the second becomes 0.25 / 0.75 = 1/3 of
        // the remaining segment. Parameters below 1 keep the divisor positive. A repeated
        // parameter maps to 0 and yields a piece of zero length.
        for (size_t i = 1; i < rest.size(); ++i)
            mapped.push_back((rest[i] - t0) / (1.0 - t0));
        rest.swap(mapped);
        p0 = five[2];
        p1 = five[3];
        p2 = five[4];
    }
}

double QuadNearestParam(double x0, double y0, double x1, double y1, double x2, double y2, double px,
                        double py)
{
    // Samples 1..999 of the bracket; the best one's neighbours become the next
    // bracket, 500 times narrower. The first pass always finds a candidate because
    // the search starts from an infinite distance; the pass limit also ends the
    // search for non-finite input, where no sample compares.
    constexpr int kSamples = 1000;
    constexpr int kMaxPasses = 3;
    // The search ends at a sample this close (a squared distance in font units², about
    // 3e-4 units) or a bracket this narrow in t, a fraction of a font unit along any
    // curve of 16-bit points.
    constexpr double kCloseEnoughSquared = 1e-7;
    // Bracket widths after the passes are 0.002, 4e-6 and 8e-9, so the third pass gets below this
    // limit as well as reaching the pass limit.
    constexpr double kNarrowestBracket = 1e-6;
    double lo = 0.0, hi = 1.0;
    for (int pass = 0;; ++pass) {
        double best = std::numeric_limits<double>::infinity();
        double candLo = lo, candHi = hi;
        const double width = hi - lo;
        for (int i = 1; i < kSamples; ++i) {
            const double t = lo + i * width / kSamples;
            const double dx = QuadCoordAt(x0, x1, x2, t) - px;
            const double dy = QuadCoordAt(y0, y1, y2, t) - py;
            const double d2 = dx * dx + dy * dy;
            // Strict, so the lower t wins among equal distances. With a NaN or infinite distance
            // everywhere the bracket stays 0..1 and the function returns 0.5.
            if (best > d2) {
                best = d2;
                candLo = lo + (i - 1) * width / kSamples;
                candHi = lo + (i + 1) * width / kSamples;
            }
        }
        // The midpoint of the bracket is the best sample itself, up to rounding, since the bracket
        // reaches one step to either side of it.
        if (best < kCloseEnoughSquared || candHi - candLo < kNarrowestBracket || pass + 1 >= kMaxPasses)
            return (candLo + candHi) / 2.0;
        lo = candLo;
        hi = candHi;
    }
}

bool IsPointOnQuadSegment(double x0, double y0, double x1, double y1, double x2, double y2, double px,
                          double py, double tolerance, double* t)
{
    const double tn = QuadNearestParam(x0, y0, x1, y1, x2, y2, px, py);
    double x = 0.0, y = 0.0;
    QuadPointAt(x0, y0, x1, y1, x2, y2, tn, x, y);
    // Tests a square, not a circle: with tolerance 1, offsets of 0.9 in both x and y pass although
    // the distance is about 1.27. The negated form also rejects NaN.
    if (!(std::fabs(px - x) < tolerance && std::fabs(py - y) < tolerance))
        return false;
    if (t)
        *t = tn;
    return true;
}

bool QuadFootParam(double x0, double y0, double x1, double y1, double x2, double y2, double px,
                   double py, double& t)
{
    // Writes Q(t) − P as a + b·t + c·t² per coordinate. The cubic below is the derivative of its
    // squared length, so a root may also be a local maximum of the distance; QuadNearestParam is
    // the search for the nearest point.
    const double ax = x0 - px, bx = 2.0 * (x1 - x0), cx = x0 - 2.0 * x1 + x2;
    const double ay = y0 - py, by = 2.0 * (y1 - y0), cy = y0 - 2.0 * y1 + y2;
    double roots[3] = {0.0, 0.0, 0.0};
    const int n = SolveCubic(4.0 * (cx * cx + cy * cy), 6.0 * (bx * cx + by * cy),
                             2.0 * (2.0 * cx * ax + bx * bx + by * by + 2.0 * cy * ay),
                             2.0 * (by * ay + bx * ax), roots[0], roots[1], roots[2]);
    for (int i = 0; i < n; ++i) {
        if (InUnitRange(roots[i])) {
            t = roots[i];
            return true;
        }
    }
    double smallest = -1.0;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        // Roots in the unit range have already returned, so what is kept here lies beyond the end
        // of the segment. Roots −2, 3 and 1.5 give t = 1.5.
        if (roots[i] >= 0.0) {
            smallest = any ? std::min(smallest, roots[i]) : roots[i];
            any = true;
        }
    }
    t = any ? std::min(smallest, 32767.0) : -1.0;
    return false;
}

bool QuadPointDistance(double x0, double y0, double x1, double y1, double x2, double y2, double px,
                       double py, double& distance, double& t)
{
    // t is written even when this fails, so callers must check the result before using it as a
    // foot.
    if (!QuadFootParam(x0, y0, x1, y1, x2, y2, px, py, t))
        return false;
    double x = 0.0, y = 0.0;
    QuadPointAt(x0, y0, x1, y1, x2, y2, t, x, y);
    distance = std::hypot(x - px, y - py);
    return true;
}

int SolveQuadParamsInUnitRange(double a, double b, double c, double& t1, double& t2)
{
    double r[2] = {0.0, 0.0};
    const int n = SolveQuadratic(a, b, c, r[0], r[1]);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(r[i]) || !InUnitRange(r[i]))
            continue;
        (count == 0 ? t1 : t2) = r[i];
        // Accepted roots are packed to the front: roots 3 and 0.4 give t1 = 0.4 and a count of 1,
        // with t2 left untouched.
        ++count;
    }
    return count;
}

int IntersectQuadWithAxisLine(double x0, double y0, double x1, double y1, double x2, double y2, double a,
                              double b, double c, double& t1, double& t2)
{
    // Substitutes Q(t) into the line equation and collects powers of t. For (0,0), (10,20), (20,0)
    // and the line y = 5 this gives −40t² + 40t − 5, with roots near 0.146 and 0.854.
    const double qa = a * (x0 - 2.0 * x1 + x2) + b * (y0 - 2.0 * y1 + y2);
    const double qb = a * (2.0 * x1 - 2.0 * x0) + b * (2.0 * y1 - 2.0 * y0);
    const double qc = a * x0 + b * y0 + c;
    return SolveQuadParamsInUnitRange(qa, qb, qc, t1, t2);
}

int IntersectQuadWithSegment(double x0, double y0, double x1, double y1, double x2, double y2, double sx0,
                             double sy0, double sx1, double sy1, double& t1, double& cx1, double& cy1,
                             double& t2, double& cx2, double& cy2)
{
    double r[2] = {0.0, 0.0};
    int n = 0;
    if (SameCoordinate(sx0, sx1)) {
        n = IntersectQuadWithAxisLine(x0, y0, x1, y1, x2, y2, 1.0, 0.0, -sx0, r[0], r[1]);
    } else if (SameCoordinate(sy0, sy1)) {
        n = IntersectQuadWithAxisLine(x0, y0, x1, y1, x2, y2, 0.0, 1.0, -sy0, r[0], r[1]);
    } else {
        // (sy1 − sy0)·(x − sx0) − (sx1 − sx0)·(y − sy0) = 0 with Q(t) substituted.
        const double la = sy1 - sy0;
        const double lb = -(sx1 - sx0);
        n = SolveQuadParamsInUnitRange(la * (x0 - 2.0 * x1 + x2) + lb * (y0 - 2.0 * y1 + y2),
                                       la * (2.0 * x1 - 2.0 * x0) + lb * (2.0 * y1 - 2.0 * y0),
                                       la * (x0 - sx0) + lb * (y0 - sy0), r[0], r[1]);
    }
    // A vertical or horizontal line segment has a box of no width or height, which rounding in the
    // evaluated point could miss without this slack.
    constexpr double kBoxSlack = 1e-7;
    const double minX = std::min(sx0, sx1) - kBoxSlack, maxX = std::max(sx0, sx1) + kBoxSlack;
    const double minY = std::min(sy0, sy1) - kBoxSlack, maxY = std::max(sy0, sy1) + kBoxSlack;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        double x = 0.0, y = 0.0;
        QuadPointAt(x0, y0, x1, y1, x2, y2, r[i], x, y);
        // The roots belong to the infinite line; this keeps those between S0 and S1. If the first
        // root fails, the second fills the first slot.
        if (!(minX <= x && x <= maxX && minY <= y && y <= maxY))
            continue;
        if (count == 0) {
            t1 = r[i];
            cx1 = x;
            cy1 = y;
        } else {
            t2 = r[i];
            cx2 = x;
            cy2 = y;
        }
        ++count;
    }
    return count;
}

int OrientationSign(double ax, double ay, double bx, double by, double cx, double cy)
{
    // Twice the signed area of the triangle: (0,0), (1,0), (0,1) gives 1. The threshold therefore
    // applies to an area, not to a distance or an angle.
    const double d = ax * (by - cy) + bx * (cy - ay) + cx * (ay - by);
    if (std::fabs(d) < kCollinearCrossProduct)
        return 0;
    return d > 0.0 ? 1 : -1;
}
