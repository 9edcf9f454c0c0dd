#include "geometry/bsplinefit.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

void MakeClampedKnotVector(int controlPointCount, int order, std::vector<int>& knots)
{
    knots.clear();
    if (controlPointCount < order || order < 1)
        return;
    knots.reserve(size_t(controlPointCount + order));
    for (int i = 0; i < order; ++i)
        knots.push_back(0);
    for (int v = 1; v <= controlPointCount - order; ++v)
        knots.push_back(v);
    for (int i = 0; i < order; ++i)
        knots.push_back(controlPointCount - order + 1);
}

void BSplineBasis(int order, double x, int controlPointCount, std::span<const int> knots,
                  std::vector<double>& out)
{
    out.assign(size_t(std::max(controlPointCount, 0)), 0.0);
    const int knotCount = int(knots.size());
    if (controlPointCount < 1 || order < 1 || knotCount < controlPointCount + order)
        return;
    // Order 1: the indicator of each half-open knot interval.
    std::vector<double> n(size_t(knotCount - 1), 0.0);
    for (int i = 0; i + 1 < knotCount; ++i)
        n[size_t(i)] = (knots[size_t(i)] <= x && x < knots[size_t(i + 1)]) ? 1.0 : 0.0;
    // Each higher order from two neighbours of the order below. A zero lower value
    // contributes nothing, which also keeps the empty intervals of the clamped ends
    // (a zero denominator) out of the sum.
    for (int d = 1; d < order; ++d) {
        for (int i = 0; i + d + 1 < knotCount; ++i) {
            double v = 0.0;
            if (n[size_t(i)] != 0.0)
                v += (x - knots[size_t(i)]) * n[size_t(i)] / double(knots[size_t(i + d)] - knots[size_t(i)]);
            if (n[size_t(i + 1)] != 0.0)
                v += (knots[size_t(i + d + 1)] - x) * n[size_t(i + 1)]
                     / double(knots[size_t(i + d + 1)] - knots[size_t(i + 1)]);
            n[size_t(i)] = v;
        }
    }
    std::copy_n(n.begin(), controlPointCount, out.begin());
    // The half-open intervals leave the right end of a clamped spline at 0 everywhere.
    if (x == double(knots[size_t(knotCount - 1)]))
        out[size_t(controlPointCount - 1)] = 1.0;
}

void InvertMatrixGaussJordan(int size, double* matrix, int rowStride)
{
    auto at = [&](int r, int c) -> double& { return matrix[size_t(r) * size_t(rowStride) + size_t(c)]; };
    for (int i = 0; i < size; ++i) {
        const double a = at(i, i);
        for (int c = 0; c < size; ++c)
            if (c != i)
                at(i, c) /= a;
        at(i, i) = 1.0 / a;
        for (int j = 0; j < size; ++j) {
            if (j == i)
                continue;
            const double c0 = at(j, i);
            for (int c = 0; c < size; ++c)
                if (c != i)
                    at(j, c) -= at(i, c) * c0;
            at(j, i) = -c0 / a;
        }
    }
}

namespace {

bool AllFinite(const std::vector<tagDBPOINT>& pts)
{
    return std::all_of(pts.begin(), pts.end(),
                       [](const tagDBPOINT& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

} // namespace

bool FitBSpline(std::span<const tagDBPOINT> points, int controlPointCount, std::vector<tagDBPOINT>& out)
{
    out.clear();
    const int k = controlPointCount;
    const int a = int(std::min<size_t>(points.size(), size_t(kMaxBSplineFitPoints)));
    if (a < 1 || k < kBSplineOrder || k > kMaxBSplineControlPoints)
        return false;

    std::vector<int> knots;
    MakeClampedKnotVector(k, kBSplineOrder, knots);
    const double lastKnot = double(knots.back());

    // Chord-length parameters in [0, 1].
    std::vector<double> t(size_t(a), 0.0);
    for (int i = 1; i < a; ++i) {
        const tagDBPOINT& p = points[size_t(i - 1)];
        const tagDBPOINT& q = points[size_t(i)];
        t[size_t(i)] = t[size_t(i - 1)] + std::hypot(q.x - p.x, q.y - p.y);
    }
    const double length = t[size_t(a - 1)];
    for (double& v : t)
        v /= length;   // all points equal: 0/0, caught by the finiteness test below

    // Design matrix A (a × k) of basis values.
    std::vector<double> design(size_t(a) * size_t(k), 0.0);
    std::vector<double> basis;
    for (int i = 0; i < a; ++i) {
        BSplineBasis(kBSplineOrder, t[size_t(i)] * lastKnot, k, knots, basis);
        std::copy(basis.begin(), basis.end(), design.begin() + ptrdiff_t(size_t(i) * size_t(k)));
    }

    // Normal equations: M = AᵀA (k × k), R = AᵀP (k × 2).
    std::vector<double> normal(size_t(k) * size_t(k), 0.0);
    std::vector<double> rhs(size_t(k) * 2, 0.0);
    for (int r = 0; r < k; ++r) {
        for (int c = 0; c < k; ++c) {
            double s = 0.0;
            for (int i = 0; i < a; ++i)
                s += design[size_t(i) * size_t(k) + size_t(r)] * design[size_t(i) * size_t(k) + size_t(c)];
            normal[size_t(r) * size_t(k) + size_t(c)] = s;
        }
        double sx = 0.0, sy = 0.0;
        for (int i = 0; i < a; ++i) {
            const double w = design[size_t(i) * size_t(k) + size_t(r)];
            sx += w * points[size_t(i)].x;
            sy += w * points[size_t(i)].y;
        }
        rhs[size_t(r) * 2] = sx;
        rhs[size_t(r) * 2 + 1] = sy;
    }

    InvertMatrixGaussJordan(k, normal.data(), k);

    out.resize(size_t(k));
    for (int r = 0; r < k; ++r) {
        double x = 0.0, y = 0.0;
        for (int c = 0; c < k; ++c) {
            const double m = normal[size_t(r) * size_t(k) + size_t(c)];
            x += m * rhs[size_t(c) * 2];
            y += m * rhs[size_t(c) * 2 + 1];
        }
        out[size_t(r)] = {x, y};
    }
    return AllFinite(out);
}

bool FitBSplineToShortPoints(std::span<const ShortPoint> points, int controlPointCount,
                             std::vector<ShortPoint>& out)
{
    out.clear();
    std::vector<tagDBPOINT> in;
    in.reserve(std::min<size_t>(points.size(), size_t(kMaxBSplineFitPoints)));
    for (size_t i = 0; i < points.size() && i < size_t(kMaxBSplineFitPoints); ++i)
        in.push_back({double(points[i].x), double(points[i].y)});
    std::vector<tagDBPOINT> fitted;
    const bool ok = FitBSpline(in, controlPointCount, fitted);
    out.reserve(fitted.size());
    for (const tagDBPOINT& p : fitted)
        out.push_back({kvnum::RoundToInt16(p.x), kvnum::RoundToInt16(p.y)});
    return ok;
}
