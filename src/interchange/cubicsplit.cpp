#include "interchange/cubicsplit.h"

#include "geometry/cubictoquad.h"

#include <algorithm>
#include <cmath>

namespace {

// Eight halvings cover cubics up to about seven million units across, far beyond any
// drawing that fits a glyph. Each halving doubles the parts, so the depth is capped:
// a part still too long at the cap is left as the chord between its ends (the
// midpoints of the halvings above it already follow the curve).
constexpr int kMaxHalvings = 8;

tagDBPOINT Mid(const tagDBPOINT& a, const tagDBPOINT& b)
{
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}

void Append(const tagDBPOINT& p0, const tagDBPOINT& p1, const tagDBPOINT& p2, const tagDBPOINT& p3, double tolerance,
            std::vector<CDBGlyphPoint>& out, int depth)
{
    const double minX = std::min({p0.x, p1.x, p2.x, p3.x});
    const double maxX = std::max({p0.x, p1.x, p2.x, p3.x});
    const double minY = std::min({p0.y, p1.y, p2.y, p3.y});
    const double maxY = std::max({p0.y, p1.y, p2.y, p3.y});
    const bool tooLong = maxX - minX > kCubicConvertSpan || maxY - minY > kCubicConvertSpan;
    if (tooLong && depth >= kMaxHalvings)
        return;
    if (tooLong) {
        const tagDBPOINT a = Mid(p0, p1), b = Mid(p1, p2), c = Mid(p2, p3);
        const tagDBPOINT d = Mid(a, b), e = Mid(b, c);
        const tagDBPOINT m = Mid(d, e);
        Append(p0, a, d, m, tolerance, out, depth + 1);
        out.emplace_back(m.x, m.y, kPointOnCurve);
        Append(m, e, c, p3, tolerance, out, depth + 1);
        return;
    }
    // Whole-unit shift, so that the converter's truncation of fractions is the same
    // as it would be at the original place for non-negative coordinates.
    const double dx = std::floor(minX);
    const double dy = std::floor(minY);
    std::vector<CDBGlyphPoint> quad;
    ConvertCubicToQuadratic(p0.x - dx, p0.y - dy, p1.x - dx, p1.y - dy, p2.x - dx, p2.y - dy, p3.x - dx, p3.y - dy,
                            tolerance, quad);
    for (size_t i = 1; i + 1 < quad.size(); ++i)
        out.emplace_back(quad[i].x + dx, quad[i].y + dy, quad[i].flags);
}

} // namespace

void AppendCubicAsQuadratics(const tagDBPOINT& p0, const tagDBPOINT& p1, const tagDBPOINT& p2, const tagDBPOINT& p3,
                             double tolerance, std::vector<CDBGlyphPoint>& out)
{
    for (const tagDBPOINT& p : {p0, p1, p2, p3})
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
    Append(p0, p1, p2, p3, tolerance, out, 0);
}
