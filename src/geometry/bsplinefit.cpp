#include "geometry/bsplinefit.h"

#include <algorithm>
#include <array>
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

namespace {

// The basis values into out (controlPointCount of them), with n as the working row of
// knots.size() − 1 values: the recursion of BSplineBasis without an allocation.
void BasisInto(int order, double x, int controlPointCount, std::span<const int> knots, double* n, double* out)
{
    const int knotCount = int(knots.size());
    // Order 1: the indicator of each half-open knot interval. Of ascending knots at
    // most one interval holds x; knots out of order take the whole row below.
    int span = -1;
    for (int i = 0; i + 1 < knotCount; ++i) {
        const bool in = knots[size_t(i)] <= x && x < knots[size_t(i + 1)];
        n[i] = in ? 1.0 : 0.0;
        if (in)
            span = span < 0 ? i : knotCount;
    }
    // Each higher order from two neighbours of the order below. A zero lower value
    // contributes nothing, which also keeps the empty intervals of the clamped ends
    // (a zero denominator) out of the sum; so at order d + 1 only the d + 1 values
    // ending at the interval that holds x can be other than zero.
    for (int d = 1; d < order && span >= 0; ++d) {
        for (int i = span < knotCount ? std::max(0, span - d) : 0; i <= span && i + d + 1 < knotCount; ++i) {
            double v = 0.0;
            if (n[i] != 0.0)
                v += (x - knots[size_t(i)]) * n[i] / double(knots[size_t(i + d)] - knots[size_t(i)]);
            if (n[i + 1] != 0.0)
                v += (knots[size_t(i + d + 1)] - x) * n[i + 1] / double(knots[size_t(i + d + 1)] - knots[size_t(i + 1)]);
            n[i] = v;
        }
    }
    std::copy_n(n, controlPointCount, out);
    // The half-open intervals leave the right end of a clamped spline at 0 everywhere.
    if (x == double(knots[size_t(knotCount - 1)]))
        out[controlPointCount - 1] = 1.0;
}

// The knots around one unit interval of the quadratic spline with k control points
// over the clamped knot vector (MakeClampedKnotVector(k, 3)): knot(j) = clamp(j − 2,
// 0, last). The interval is one unit wide, and the two-interval spans around it are
// one or two units (one where a clamped end repeats a knot), so every division of the
// recursion is by 1 or 2 and is written as the multiplication by 1 or 0.5 that gives
// the same bits. Kept from point to point: a fit's points come in ascending order, and
// most share the interval of the one before.
struct QuadraticKnotSpan {
    int m = -1;             // knot(m) <= x < knot(m + 1); −1 before the first point
    double k0 = 0.0;        // knot(m)
    double k1 = 0.0;        // knot(m + 1)
    double kBefore = 0.0;   // knot(m − 1)
    double kAfter = 0.0;    // knot(m + 2)
    double invBefore = 1.0, invAfter = 1.0;

    // Moves to the interval that holds x, 0 <= x < last.
    void Hold(double x, int last)
    {
        if (m >= 0 && x >= k0 && x < k1)
            return;
        m = 2 + int(x);   // x is not negative, so int(x) is its floor
        k0 = double(m - 2);
        k1 = k0 + 1.0;
        kBefore = double(std::max(m - 3, 0));
        kAfter = double(std::min(m, last));
        invBefore = k1 - kBefore == 1.0 ? 1.0 : 0.5;
        invAfter = kAfter - k0 == 1.0 ? 1.0 : 0.5;
    }
};

// The basis values at x of the quadratic spline with k control points over the
// clamped knot vector, the recursion of BasisInto written out for the three values
// that can be other than zero, with the same arithmetic: they go to values[0..2] for
// the functions first, first + 1 and first + 2. Returns first, or −1 when every value
// is zero (x outside the knots). span carries the knots from the call before.
int ClampedQuadraticBasis(double x, int k, QuadraticKnotSpan& span, double values[3])
{
    const int last = k - 2;   // the last knot
    values[0] = values[1] = values[2] = 0.0;
    if (!(x >= 0.0 && x <= double(last)))
        return -1;
    if (x == double(last)) {
        // The half-open intervals leave the right end at 0 everywhere but the last.
        values[2] = 1.0;
        return k - 3;
    }
    span.Hold(x, last);
    const double k0 = span.k0, k1 = span.k1, kBefore = span.kBefore, kAfter = span.kAfter;
    const double invBefore = span.invBefore, invAfter = span.invAfter;
    // Order 2: the functions m − 1 and m.
    const double a = k1 - x;
    const double b = x - k0;
    // Order 3: the functions m − 2, m − 1 and m.
    if (a != 0.0) {
        values[0] = (k1 - x) * a * invBefore;
        values[1] = (x - kBefore) * a * invBefore;
    }
    if (b != 0.0) {
        values[1] += (kAfter - x) * b * invAfter;
        values[2] = (x - k0) * b * invAfter;
    }
    return span.m - 2;
}

} // namespace

void BSplineBasis(int order, double x, int controlPointCount, std::span<const int> knots,
                  std::vector<double>& out)
{
    out.assign(size_t(std::max(controlPointCount, 0)), 0.0);
    const int knotCount = int(knots.size());
    if (controlPointCount < 1 || order < 1 || knotCount < controlPointCount + order)
        return;
    std::vector<double> n(size_t(knotCount - 1), 0.0);
    BasisInto(order, x, controlPointCount, knots, n.data(), out.data());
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

void ChordLengthParameters(std::span<const tagDBPOINT> points, std::vector<double>& t)
{
    const size_t a = std::min<size_t>(points.size(), size_t(kMaxBSplineFitPoints));
    t.assign(a, 0.0);
    for (size_t i = 1; i < a; ++i) {
        const tagDBPOINT& p = points[i - 1];
        const tagDBPOINT& q = points[i];
        t[i] = t[i - 1] + std::hypot(q.x - p.x, q.y - p.y);
    }
    if (a == 0)
        return;
    const double length = t[a - 1];
    for (double& v : t)
        v /= length;   // all points equal: 0/0, caught by the fit's finiteness test
}

bool FitBSpline(std::span<const tagDBPOINT> points, int controlPointCount, std::vector<tagDBPOINT>& out)
{
    std::vector<double> t;
    ChordLengthParameters(points, t);
    return FitBSplineAtParameters(points, t, controlPointCount, out);
}

bool FitBSplineAtParameters(std::span<const tagDBPOINT> points, std::span<const double> parameters,
                            int controlPointCount, std::vector<tagDBPOINT>& out)
{
    out.clear();
    const int k = controlPointCount;
    const int a = int(std::min({points.size(), parameters.size(), size_t(kMaxBSplineFitPoints)}));
    if (a < 1 || k < kBSplineOrder || k > kMaxBSplineControlPoints)
        return false;

    // The last knot of the clamped knot vector (MakeClampedKnotVector(k, 3)).
    const double lastKnot = double(k - kBSplineOrder + 1);

    // Normal equations M = AᵀA (k × k) and R = AᵀP (k × 2) of the design matrix A of
    // basis values (a × k), summed point by point: a point's row has at most
    // kBSplineOrder values other than zero, side by side, and only their products add
    // anything (in the same order as a sum over the whole columns would).
    // M is banded: band[3r + j] holds M[r][r + j].
    static_assert(kBSplineOrder == 3);
    // Only the first 3k and 2k entries are used: only those are cleared.
    std::array<double, 3 * kMaxBSplineControlPoints> band;
    std::array<double, 2 * kMaxBSplineControlPoints> rhs;
    std::fill_n(band.begin(), 3 * k, 0.0);
    std::fill_n(rhs.begin(), 2 * k, 0.0);
    // The twelve sums a row adds to are those of its first function. Points of one
    // knot interval come one after another (the parameters ascend), so the sums of
    // the interval at hand are kept in registers and written back when the interval
    // changes: each sum still takes its terms in point order, with the same bits.
    int current = -1;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, b4 = 0.0, b6 = 0.0;
    double r0 = 0.0, r1 = 0.0, r2 = 0.0, r3 = 0.0, r4 = 0.0, r5 = 0.0;
    const auto store = [&] {
        if (current < 0)
            return;
        double* b = band.data() + 3 * current;
        double* r = rhs.data() + 2 * current;
        b[0] = b0, b[1] = b1, b[2] = b2, b[3] = b3, b[4] = b4, b[6] = b6;
        r[0] = r0, r[1] = r1, r[2] = r2, r[3] = r3, r[4] = r4, r[5] = r5;
    };
    QuadraticKnotSpan span;
    for (int i = 0; i < a; ++i) {
        double row[3];
        const int first = ClampedQuadraticBasis(parameters[size_t(i)] * lastKnot, k, span, row);
        if (first < 0)
            continue;
        if (first != current) {
            store();
            current = first;
            const double* b = band.data() + 3 * first;
            const double* r = rhs.data() + 2 * first;
            b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3], b4 = b[4], b6 = b[6];
            r0 = r[0], r1 = r[1], r2 = r[2], r3 = r[3], r4 = r[4], r5 = r[5];
        }
        const tagDBPOINT& p = points[size_t(i)];
        // Zero products and terms add nothing to these sums of finite values.
        b0 += row[0] * row[0];
        b1 += row[0] * row[1];
        b2 += row[0] * row[2];
        b3 += row[1] * row[1];
        b4 += row[1] * row[2];
        b6 += row[2] * row[2];
        r0 += row[0] * p.x;
        r1 += row[0] * p.y;
        r2 += row[1] * p.x;
        r3 += row[1] * p.y;
        r4 += row[2] * p.x;
        r5 += row[2] * p.y;
    }
    store();
    // The fits of the cubic conversion and the tracer have a few control points: their
    // matrix stays on the stack.
    constexpr int kSmallFit = 16;
    std::array<double, kSmallFit * kSmallFit> smallNormal;
    std::vector<double> largeNormal(k > kSmallFit ? size_t(k) * size_t(k) : 0, 0.0);
    double* const normal = k > kSmallFit ? largeNormal.data() : smallNormal.data();
    std::fill_n(normal, k * k, 0.0);
    for (int r = 0; r < k; ++r)
        for (int j = 0; j < 3 && r + j < k; ++j) {
            normal[size_t(r) * size_t(k) + size_t(r + j)] = band[size_t(3 * r + j)];
            normal[size_t(r + j) * size_t(k) + size_t(r)] = band[size_t(3 * r + j)];
        }

    InvertMatrixGaussJordan(k, normal, k);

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
