/*
 * Turns pointer positions into font-unit curve points, and a centre line of such points into a
 * closed pen outline. The outline step trims both ends, pushes each inner point out to the left
 * and right by a distance that grows with the bend, walks up one side and back down the other,
 * then hands the contour to overlap removal and thinning. Nothing is stored between calls. Contour
 * start and end flags carry the structure from step to step, so thinning sets the end flags anew
 * after dropping points.
 */
#include "geometry/pencilfit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/overlapremoval.h"
#include "geometry/tracefit.h"
#include "platform/numbers.h"

namespace {

// The fitter works on 16-bit chains; a stroke larger than this (relative to its
// corner) is scaled down for the fit and back up after.
constexpr int64_t kFitSpan = 30000;

// Coincident points have no direction; they count as pointing along +x, so offsets built on them
// stay finite.
double Angle(double x, double y) { return (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x); }

double Length(const CGlyphPoint& a, const CGlyphPoint& b)
{
    return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

// The angle at o between o→a and o→b (NaN when either has no length: such a corner
// never counts as a hook).
double CornerAngle(const CGlyphPoint& o, const CGlyphPoint& a, const CGlyphPoint& b)
{
    const double ux = double(a.x) - o.x, uy = double(a.y) - o.y;
    const double vx = double(b.x) - o.x, vy = double(b.y) - o.y;
    const double c = (ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy));
    return std::acos(std::clamp(c, -1.0, 1.0));
}

CGlyphPoint Rounded(double x, double y, uint16_t flags)
{
    return CGlyphPoint(kvnum::RoundToInt16(x), kvnum::RoundToInt16(y), flags);
}

} // namespace

std::vector<CGlyphPoint> FitStrokeToFontPoints(const std::vector<KvStrokePoint>& stroke, double zoom)
{
    std::vector<CGlyphPoint> result;
    // Written as a negation so that a NaN zoom is turned away along with zero and negative ones.
    if (stroke.empty() || !(zoom > 0))
        return result;
    int64_t minX = stroke[0].x, minY = stroke[0].y, maxX = minX, maxY = minY;
    for (const KvStrokePoint& p : stroke) {
        minX = std::min<int64_t>(minX, p.x);
        minY = std::min<int64_t>(minY, p.y);
        maxX = std::max<int64_t>(maxX, p.x);
        maxY = std::max<int64_t>(maxY, p.y);
    }
    const int64_t span = std::max(maxX - minX, maxY - minY);
    // Rounded up, so the scaled span never exceeds kFitSpan and the casts to int16_t below cannot
    // wrap: a span of 70000 gives scale 3 and a largest coordinate of 23333.
    const int64_t scale = span > kFitSpan ? (span + kFitSpan - 1) / kFitSpan : 1;
    BmpChain chain, fitted;
    chain.reserve(stroke.size());
    for (const KvStrokePoint& p : stroke) {
        const CBmpPoint q(int16_t((p.x - minX) / scale), int16_t((p.y - minY) / scale), kPointOnCurve);
        // Scaling down can make neighbouring positions equal; only such consecutive repeats are
        // dropped, so a stroke may still return to an earlier position.
        if (chain.empty() || chain.back().x != q.x || chain.back().y != q.y)
            chain.push_back(q);
    }
    FitCurveToPointChain(chain, fitted);
    result.reserve(fitted.size());
    for (const CBmpPoint& p : fitted) {
        const double x = (double(p.x) * double(scale) + double(minX)) / zoom;
        const double y = (double(p.y) * double(scale) + double(minY)) / zoom;
        result.push_back(Rounded(x, y, p.flags));
    }
    return result;
}

int32_t ThickPenHalfWidth(int penIndex, int32_t unitsPerEm)
{
    static constexpr int32_t kWidths[] = {8, 12, 20, 32, 48, 64, 96};
    const int32_t s = penIndex >= 0 && penIndex < 7 ? kWidths[penIndex] : 32;
    // The shift divides by 1024 and rounds down: index 2 at 2048 units gives 20 × 2048 >> 10 = 40.
    // Index 0 at 100 units gives 0, which the return raises to 1.
    const int32_t a = int32_t((int64_t(s) * std::max<int32_t>(unitsPerEm, 0)) >> 10);
    return a > 0 ? a : 1;
}

bool FitFreehandStroke(const std::vector<CGlyphPoint>& line, std::vector<CGlyphPoint>& out, int32_t a,
                       int32_t unitsPerEm)
{
    // 112.5 degrees, measured between the two arms of the corner: a straight run gives 180, so
    // smaller angles are sharper turns.
    constexpr double kHookAngle = 5.0 * std::numbers::pi / 8.0;
    std::vector<CGlyphPoint> w = line;
    const double hookLength = 1.2 * a;

    // A hook at the end: a sharp turn within 1.2·a of the last point is cut off.
    if (w.size() >= 4) {
        double run = 0.0;
        for (int k = int(w.size()) - 1; k >= 2; --k) {
            run += Length(w[size_t(k - 1)], w[size_t(k)]);
            if (run > hookLength)
                break;
            if (CornerAngle(w[size_t(k - 1)], w[size_t(k)], w[size_t(k - 2)]) < kHookAngle) {
                // The corner point k - 1 stays and becomes the new tip.
                w.erase(w.begin() + k, w.end());
                break;
            }
            // Going on only while k - 1 is at least 3 means that a cut always leaves three points
            // or more.
            if (k - 1 < 3)
                break;
        }
    }
    // And at the start.
    if (w.size() >= 4) {
        double run = 0.0;
        for (int j = 0; j + 2 < int(w.size()); ++j) {
            run += Length(w[size_t(j + 1)], w[size_t(j)]);
            if (run > hookLength)
                break;
            if (CornerAngle(w[size_t(j + 1)], w[size_t(j)], w[size_t(j + 2)]) < kHookAngle) {
                w.erase(w.begin(), w.begin() + j + 1);
                w.front().flags |= kPointOnCurve | kPointContourStart;
                break;
            }
            if (j + 1 > int(w.size()) - 4)
                break;
        }
    }
    // Neither trim leaves fewer than three points, so this catches lines that were that short on
    // arrival.
    if (w.size() < 3)
        return false;

    const int last = int(w.size()) - 1;
    const double pi = std::numbers::pi;
    auto dir = [&](int from, int to) {
        return Angle(double(w[size_t(to)].x) - w[size_t(from)].x, double(w[size_t(to)].y) - w[size_t(from)].y);
    };
    std::vector<CGlyphPoint> left, right;
    for (int i = 1; i < last; ++i) {
        const double t1 = dir(i - 1, i), t2 = dir(i, i + 1);
        // l is the angle between the segments on the left side, pi for a straight run. Since atan2
        // jumps at ±pi, the difference can be a full turn off, which the wrap and the l < 0 cases
        // below make up for.
        double l = pi - (t1 - t2);
        if (l > 2 * pi)
            l -= 2 * pi;
        else if (l < -2 * pi)
            l += 2 * pi;
        // The mitre length: a on a straight run, about 1.41·a at a right-angle turn. As the line
        // doubles back the sine nears zero and the length would run away, hence the cap at 2·a,
        // reached at turns of 120 degrees.
        double r = std::fabs(l) >= 1e-11 ? std::fabs(a / std::sin(l / 2)) : 2.0 * a;
        r = std::min(r, 2.0 * a);
        // With t1 = 0 and t2 = pi/2, l is 3pi/2, so left points to 3pi/4 and right to -pi/4. For
        // negative l the two formulas trade places, which keeps each offset on its own side.
        const double phiLeft = l < 0 ? t2 - l / 2 : t1 + l / 2;
        const double phiRight = l < 0 ? t1 + l / 2 : t2 - l / 2;
        // Both offsets keep the on-curve or off-curve kind of the centre point, so curves stay
        // curves; the contour flags go because only the cap points may carry them.
        const uint16_t flags = uint16_t(w[size_t(i)].flags & ~(kPointContourStart | kPointContourEnd));
        const double x = w[size_t(i)].x, y = w[size_t(i)].y;
        left.push_back(Rounded(x + r * std::cos(phiLeft), y + r * std::sin(phiLeft), flags));
        right.push_back(Rounded(x + r * std::cos(phiRight), y + r * std::sin(phiRight), flags));
    }
    const double beta = dir(0, 1), gamma = dir(last - 1, last);
    const double x0 = w[0].x, y0 = w[0].y, xl = w[size_t(last)].x, yl = w[size_t(last)].y;
    std::vector<CGlyphPoint> raw;
    raw.push_back(Rounded(x0 - a * std::sin(beta), y0 + a * std::cos(beta), kPointOnCurve | kPointContourStart));
    raw.insert(raw.end(), left.begin(), left.end());
    raw.push_back(Rounded(xl - a * std::sin(gamma), yl + a * std::cos(gamma), kPointOnCurve));
    // Crossing to the right side here draws the flat end cap; the right offsets then follow in
    // reverse, so the contour runs round without crossing over at the tip.
    raw.push_back(Rounded(xl + a * std::sin(gamma), yl - a * std::cos(gamma), kPointOnCurve));
    raw.insert(raw.end(), right.rbegin(), right.rend());
    raw.push_back(Rounded(x0 + a * std::sin(beta), y0 - a * std::cos(beta), kPointOnCurve | kPointContourEnd));

    std::vector<CGlyphPoint> cleaned;
    // If overlap removal fails or yields nothing, or thinning leaves nothing, the raw outline is
    // returned instead, so a stroke that got this far always gives a result.
    if (RemoveOverlappingContours(raw, cleaned) >= 0 && !cleaned.empty()) {
        // Six units per 1024: 1000 units per em give a distance of 5. Below 171 it is 0, and only
        // coinciding points are thinned.
        ThinOutContourPoints(cleaned, int32_t((int64_t(std::max(unitsPerEm, 0)) * 6) >> 10));
        if (!cleaned.empty()) {
            out = std::move(cleaned);
            return true;
        }
    }
    out = std::move(raw);
    return true;
}

void ThinOutContourPoints(std::vector<CGlyphPoint>& points, int32_t d)
{
    // Squared distances avoid the root, and 64 bits are needed: a difference of 50000 already
    // squares to 2.5 billion.
    const int64_t d2 = int64_t(d) * d;
    auto dist2 = [](const CGlyphPoint& p, const CGlyphPoint& q) {
        const int64_t dx = int64_t(p.x) - q.x, dy = int64_t(p.y) - q.y;
        return dx * dx + dy * dy;
    };
    std::vector<CGlyphPoint> kept;
    kept.reserve(points.size());
    CGlyphPoint lastKept{}, start{};
    for (const CGlyphPoint& p : points) {
        if (p.IsContourStart()) {
            kept.push_back(p);
            lastKept = start = p;
            continue;
        }
        // Measured from the last kept point, not the last one seen, so small steps add up: with d
        // = 5, points at 0, 4 and 8 keep 0 and 8. A point exactly d away is dropped.
        if (dist2(p, lastKept) <= d2)
            continue;
        // The closing edge runs from the end back to the start, so the end point must clear both
        // neighbours.
        if (p.IsContourEnd() && dist2(p, start) <= d2)
            continue;
        kept.push_back(p);
        lastKept = p;
    }
    std::vector<CGlyphPoint> result;
    result.reserve(kept.size());
    for (size_t s = 0; s < kept.size();) {
        size_t e = s + 1;
        while (e < kept.size() && !kept[e].IsContourStart())
            ++e;
        // Points ahead of the first start flag form a group without one and are dropped here too.
        if (e - s >= 3 && kept[s].IsContourStart()) {
            for (size_t k = s; k < e; ++k) {
                CGlyphPoint p = kept[k];
                // The original end point may have been thinned away, so the flag is cleared
                // throughout and set on the last survivor.
                p.flags = uint16_t(p.flags & ~kPointContourEnd);
                if (k + 1 == e)
                    p.flags |= kPointContourEnd;
                result.push_back(p);
            }
        }
        s = e;
    }
    points = std::move(result);
}
