#include "document/cornerround.h"

#include "document/contourops.h"
#include "geometry/bsplinefit.h"
#include "geometry/dbpoint.h"
#include "geometry/solvers.h"
#include "platform/exceptions.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kExact = 1e-11;   // equal lengths, a right angle
constexpr int kArcSamples = 97;
// The inner control points of a quarter circle of radius 1 lie this far from the
// corner along each edge: the quadratic pair that follows the arc most closely.
constexpr double kQuarterCircleControl = 63.0 / 107.0;

double SquaredDistance(const CDBPoint& a, const CDBPoint& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

CDBPoint Add(const CDBPoint& a, double k, double dx, double dy)
{
    return CDBPoint(a.x + k * dx, a.y + k * dy);
}

// The number of B-spline control points (ends included) that follow an arc well for
// the corner's interior angle: a sharper corner sweeps a longer arc.
int ControlPointsForAngle(double theta)
{
    if (theta >= 7.0 * kPi / 8.0)
        return 3;
    if (theta >= kPi / 2.0)
        return 4;
    if (theta >= kPi / 3.0)
        return 5;
    if (theta >= kPi / 4.0)
        return 6;
    return 7;
}

CGlyphPoint Rounded(const CDBPoint& p, uint16_t flags)
{
    return CGlyphPoint(kvnum::RoundToInt16(p.x), kvnum::RoundToInt16(p.y), flags);
}

}   // namespace

void GetContourNeighbours(const std::vector<CGlyphPoint>& points, int index, int& previous, int& next)
{
    const int n = int(points.size());
    const CGlyphPoint& p = points[size_t(index)];
    if (p.IsContourStart()) {
        previous = FindContourEnd(points, index);
        next = index + 1 < n ? index + 1 : -1;
    } else if (p.IsContourEnd()) {
        previous = index - 1;
        next = -1;
        for (int i = index; i >= 0; --i) {
            if (points[size_t(i)].IsContourStart()) {
                next = i;
                break;
            }
        }
    } else {
        previous = index - 1;
        next = index + 1 < n ? index + 1 : -1;
    }
}

bool CanRoundCorner(const std::vector<CGlyphPoint>& points, int index)
{
    if (index < 0 || size_t(index) >= points.size())
        return false;
    int a = -1, b = -1;
    GetContourNeighbours(points, index, a, b);
    if (a < 0 || b < 0 || a == index || b == index)
        return false;
    const CGlyphPoint& p = points[size_t(index)];
    const CGlyphPoint& pa = points[size_t(a)];
    const CGlyphPoint& pb = points[size_t(b)];
    if (!p.IsOnCurve() || !pa.IsOnCurve() || !pb.IsOnCurve())
        return false;
    return !(p.x == pa.x && p.y == pa.y) && !(p.x == pb.x && p.y == pb.y);
}

KvRoundResult RoundCorner(std::vector<CGlyphPoint>& points, int index, int radius)
{
    if (index < 0 || size_t(index) >= points.size())
        throw InvalidArgumentException();
    if (!CanRoundCorner(points, index) || radius <= 0)
        return KvRoundResult::NotACorner;
    int ia = -1, ib = -1;
    GetContourNeighbours(points, index, ia, ib);
    const CGlyphPoint corner = points[size_t(index)];
    const CDBPoint A(points[size_t(ia)].x, points[size_t(ia)].y);
    const CDBPoint P(corner.x, corner.y);
    const CDBPoint B(points[size_t(ib)].x, points[size_t(ib)].y);

    // The interior angle at P. Rounding can push the cosine a hair outside [-1, 1].
    const double a = std::sqrt(SquaredDistance(P, A)), b = std::sqrt(SquaredDistance(P, B));
    const double c2 = SquaredDistance(A, B);
    const double cosTheta = std::clamp((b * b + a * a - c2) / (2.0 * a * b), -1.0, 1.0);
    const double theta = std::acos(cosTheta);

    // The largest radius the shorter edge allows: the arc then ends on that neighbour.
    double r = radius;
    bool touchA = false, touchB = false;
    const double halfTan = std::tan(theta / 2.0);
    const double u = a * halfTan, t = b * halfTan;
    if (r > std::min(u, t)) {
        r = std::min(u, t);
        if (std::fabs(u - t) < kExact)
            touchA = touchB = true;
        else if (u < t)
            touchA = true;
        else
            touchB = true;
    }
    if (!(r > 0.0))
        return KvRoundResult::Straight;   // the edges fold back onto each other

    const double alpha = std::atan2(P.y - A.y, P.x - A.x);
    const double beta = std::atan2(B.y - P.y, B.x - P.x);
    // Normals to the right of each direction.
    const double nax = std::sin(alpha), nay = -std::cos(alpha);
    const double nbx = std::sin(beta), nby = -std::cos(beta);
    // The side of PA on which B, and so the arc, lies.
    const double s = SquaredDistance(B, Add(A, -r, nax, nay)) > SquaredDistance(B, Add(A, r, nax, nay)) ? 1.0 : -1.0;
    const CDBPoint l1a = Add(A, s * r, nax, nay), l1b = Add(P, s * r, nax, nay);
    const CDBPoint l2a = Add(P, s * r, nbx, nby), l2b = Add(B, s * r, nbx, nby);
    CDBPoint C;
    if (!IntersectLines(l1a, l1b, l2a, l2b, C))
        return KvRoundResult::Straight;

    // Where the arc touches each edge. Rounding can make the radicands a hair
    // negative.
    CDBPoint T1 = A, T2 = B;
    if (!touchA) {
        const double d1 = std::sqrt(std::max(0.0, SquaredDistance(C, A) - r * r));
        const double len = SquaredDistance(l1a, l1b);
        const bool within = len > SquaredDistance(C, l1a) && len > SquaredDistance(C, l1b);
        T1 = Add(A, within ? d1 : -d1, std::cos(alpha), std::sin(alpha));
    }
    if (!touchB) {
        const double d2 = std::sqrt(std::max(0.0, SquaredDistance(C, B) - r * r));
        const double len = SquaredDistance(l2a, l2b);
        const bool within = len > SquaredDistance(C, l2a) && len > SquaredDistance(C, l2b);
        T2 = Add(B, within ? -d2 : d2, std::cos(beta), std::sin(beta));
    }

    const int m = ControlPointsForAngle(theta);
    std::vector<CDBPoint> inner;
    if (std::fabs(theta - kPi / 2.0) < kExact) {
        const double k = r * kQuarterCircleControl;
        inner.push_back(Add(P, -k, std::cos(alpha), std::sin(alpha)));
        inner.push_back(Add(P, k, std::cos(beta), std::sin(beta)));
    } else {
        // The arc from T1 to T2 the short way round, sampled and fitted.
        const double phi1 = std::atan2(T1.y - C.y, T1.x - C.x);
        const double phi2 = std::atan2(T2.y - C.y, T2.x - C.x);
        double sweep = phi2 - phi1;
        if (sweep >= kPi || sweep <= -kPi)
            sweep = (phi2 > 0.0 ? phi2 - 2.0 * kPi : phi2 + 2.0 * kPi) - phi1;
        std::vector<tagDBPOINT> samples;
        samples.reserve(kArcSamples);
        for (int k = 0; k < kArcSamples; ++k) {
            const double phi = phi1 + k * sweep / double(kArcSamples - 1);
            samples.push_back({C.x + r * std::cos(phi), C.y + r * std::sin(phi)});
        }
        std::vector<tagDBPOINT> control;
        if (!FitBSpline(samples, m, control) || int(control.size()) != m)
            return KvRoundResult::Straight;   // no usable arc: the corner stays
        for (int k = 1; k + 1 < m; ++k)
            inner.emplace_back(control[size_t(k)]);
    }

    std::vector<CGlyphPoint> arc;
    arc.push_back(Rounded(T1, uint16_t(kPointOnCurve | (corner.flags & kPointContourStart))));
    for (const CDBPoint& q : inner)
        arc.push_back(Rounded(q, 0));
    arc.push_back(Rounded(T2, uint16_t(kPointOnCurve | (corner.flags & kPointContourEnd))));
    const bool onA = arc.front().x == points[size_t(ia)].x && arc.front().y == points[size_t(ia)].y;
    const bool onB = arc.back().x == points[size_t(ib)].x && arc.back().y == points[size_t(ib)].y;

    points.erase(points.begin() + index);
    points.insert(points.begin() + index, arc.begin(), arc.end());
    if (touchA || touchB || onA || onB) {
        // The arc ends on a neighbour: that neighbour is now a duplicate.
        const int first = FindContourStart(points, index);
        const int last = FindContourEnd(points, index);
        if (last >= 0)
            DeleteDuplicateOnCurvePoints(points, first, last);
    }
    return KvRoundResult::Rounded;
}
