#include "plugins/bold/outlineoffset.h"

// Rounding and 16-bit clamping are the program's one rule (header only: the filter
// links nothing of the program).
#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace boldslim {
namespace {

// Direction angle of the edge from → to; 0 for an edge of zero length.
double Direction(PointD from, PointD to)
{
    if (from.x == to.x && from.y == to.y)
        return 0;
    return std::atan2(to.y - from.y, to.x - from.x);
}

// A point of the edge with the given direction, moved sideways by distance.
PointD MoveSideways(PointD p, double angle, double distance, const OffsetRules& rules)
{
    const double s = std::sin(angle) * distance;
    const double c = std::cos(angle) * distance;
    if (rules.leftOfTravel)
        return {p.x - s, p.y + c};
    return {p.x + s, p.y - c};
}

double Slope(PointD from, PointD to)
{
    return (to.y - from.y) / (to.x - from.x);
}

// Where one edge is vertical the intersection only moves in y; it stays within
// the limit of the level of p2.
PointD LimitY(PointD r, double levelY, double limit)
{
    const double off = r.y - levelY;
    if (std::trunc(std::fabs(off)) > limit)
        r.y = off > 0 ? levelY + limit : levelY - limit;
    return r;
}

bool SamePlace(const FLT_POINT& a, const FLT_POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

PointD ToPointD(const FLT_POINT& p)
{
    return {double(p.x), double(p.y)};
}

struct Box {
    int minX = std::numeric_limits<int>::max();
    int minY = std::numeric_limits<int>::max();
    int maxX = std::numeric_limits<int>::min();
    int maxY = std::numeric_limits<int>::min();

    void Add(const FLT_POINT& p)
    {
        minX = std::min<int>(minX, p.x);
        maxX = std::max<int>(maxX, p.x);
        minY = std::min<int>(minY, p.y);
        maxY = std::max<int>(maxY, p.y);
    }
    int Width() const { return maxX - minX; }
    int Height() const { return maxY - minY; }
};

// The keep-size factor extent / (extent + growth). Only a positive extent and a
// positive denominator give a factor: an empty advance would collapse the outline
// onto one line and a negative denominator (slim on a glyph narrower than what it
// takes away) would mirror it, so both leave the size as it is.
double KeepSizeFactor(int extent, int growth)
{
    const int denominator = extent + growth;
    if (extent <= 0 || denominator <= 0)
        return 1.0;
    return double(extent) / double(denominator);
}

} // namespace

PointD OffsetVertex(PointD a, PointD b, PointD c, double distance, const OffsetRules& rules)
{
    const PointD p1 = MoveSideways(a, Direction(a, b), distance, rules);
    const PointD p2 = MoveSideways(b, Direction(b, c), distance, rules);
    const double limit = kMaxMoveInDistances * distance;
    const bool firstVertical = a.x == b.x;
    const bool secondVertical = b.x == c.x;

    if (firstVertical && secondVertical)
        return p2;
    if (firstVertical)
        return LimitY({p1.x, p2.y + Slope(b, c) * (p1.x - p2.x)}, p2.y, limit);
    if (secondVertical)
        return LimitY({p2.x, p1.y + Slope(a, b) * (p2.x - p1.x)}, p2.y, limit);

    const double m1 = Slope(a, b);
    const double m2 = Slope(b, c);
    const bool parallel =
        rules.exactParallelTest ? m1 == m2 : std::fabs(m1 - m2) < kParallelSlopeTolerance;
    if (parallel)
        return p2;
    PointD r;
    r.x = (m1 * p1.x - m2 * p2.x + p2.y - p1.y) / (m1 - m2);
    r.y = p2.y + m2 * (r.x - p2.x);
    // 16-bit input keeps this finite; the test guards the pull-back's division all
    // the same.
    if (!std::isfinite(r.x) || !std::isfinite(r.y))
        return p2;
    const double away = std::hypot(r.x - b.x, r.y - b.y);
    if (away > limit) {
        const double scale = away > 0 ? limit / away : 0;
        r = {b.x + (r.x - b.x) * scale, b.y + (r.y - b.y) * scale};
    }
    return r;
}

std::vector<FLT_POINT> RebuildContours(const FLT_POINT* points, size_t count)
{
    std::vector<FLT_POINT> work;
    work.reserve(count);
    size_t k = 0;
    while (k < count && !(points[k].flags & FLT_PT_START))
        ++k;
    while (k < count) {
        size_t e = k + 1;
        while (e < count && !(points[e].flags & FLT_PT_START))
            ++e;
        --e; // the contour's last point
        const size_t first = work.size();
        work.push_back(points[k]);
        for (size_t i = k + 1; i <= e; ++i) {
            if (SamePlace(points[i], points[i - 1]))
                work.back().flags |= FLT_PT_ONCURVE;
            else if (!(i == e && SamePlace(points[i], points[k])))
                work.push_back(points[i]);
        }
        if (work.size() - first < 3)
            work.resize(first);
        k = e + 1;
    }
    return work;
}

int OffsetDistance(uint16_t em, int rate, int unitsPerEm)
{
    if (unitsPerEm <= 0)
        return 0;
    return int(int64_t(em) * rate / unitsPerEm);
}

std::vector<FLT_POINT> OffsetGlyph(const FLT_POINT* points, size_t count,
                                   const GlyphMetrics& metrics, const OffsetAmounts& amounts,
                                   const OffsetRules& rules)
{
    if (count == 0)
        return {};

    Box before;
    bool anySelected = false;
    for (size_t i = 0; i < count; ++i) {
        before.Add(points[i]);
        anySelected = anySelected || (points[i].flags & FLT_PT_SELECTED);
    }
    const auto moves = [anySelected](const FLT_POINT& p) {
        return !anySelected || (p.flags & FLT_PT_SELECTED);
    };

    const std::vector<FLT_POINT> work = RebuildContours(points, count);
    const int dx = OffsetDistance(metrics.em, amounts.rateX, amounts.unitsPerEm);
    const int dy = OffsetDistance(metrics.em, amounts.rateY, amounts.unitsPerEm);

    std::vector<FLT_POINT> out(work);
    for (size_t s = 0; s < work.size();) {
        size_t t = s + 1; // one past the contour's last point
        while (t < work.size() && !(work[t].flags & FLT_PT_START))
            ++t;
        for (size_t i = s; i < t; ++i) {
            if (!moves(work[i]))
                continue;
            const PointD a = ToPointD(work[i == s ? t - 1 : i - 1]);
            const PointD b = ToPointD(work[i]);
            const PointD c = ToPointD(work[i + 1 == t ? s : i + 1]);
            if (dx != 0)
                out[i].x = kvnum::RoundToInt16(OffsetVertex(a, b, c, dx, rules).x);
            if (dy != 0)
                out[i].y = kvnum::RoundToInt16(OffsetVertex(a, b, c, dy, rules).y);
        }
        s = t;
    }

    if (amounts.keepSize && !out.empty()) {
        Box after;
        for (const FLT_POINT& p : out)
            after.Add(p);
        const int height = int(metrics.ascent) + int(metrics.descent);
        const double factorX = KeepSizeFactor(metrics.advance, after.Width() - before.Width());
        const double factorY = KeepSizeFactor(height, after.Height() - before.Height());
        const int centreX = metrics.advance / 2;
        const int centreY = height / 2 - metrics.descent;
        for (FLT_POINT& p : out) {
            if (!moves(p))
                continue;
            if (dx != 0)
                p.x = kvnum::RoundToInt16((p.x - centreX) * factorX + centreX);
            if (dy != 0)
                p.y = kvnum::RoundToInt16((p.y - centreY) * factorY + centreY);
        }
    }
    return out;
}

} // namespace boldslim
