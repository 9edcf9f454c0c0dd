#pragma once
// Least-squares fit of a quadratic B-spline to a chain of points: one fit serves the
// cubic-to-quadratic conversion, the bitmap tracer and the corner rounding.
//
// The spline has order 3 (quadratic pieces), a clamped knot vector with uniform inner
// knots and chord-length parameters. Because the inner knots are uniform, the control
// points read directly as a TrueType contour: the first and last are on-curve, the
// others off-curve, and the implied on-curve midpoints between consecutive off-curve
// points are exactly the joints of the spline. Stateless and reentrant; plain C++.

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/dbpoint.h"

// Quadratic pieces: order (degree + 1) 3.
inline constexpr int kBSplineOrder = 3;
// Only the first this many input points take part in a fit; a longer chain's tail is
// ignored (callers fit chains piece by piece).
inline constexpr int kMaxBSplineFitPoints = 100;
// The most control points a fit produces. No chain of at most kMaxBSplineFitPoints
// points determines more, so a request beyond it is refused.
inline constexpr int kMaxBSplineControlPoints = 100;

// A point of a 16-bit chain (traced pixel boundaries).
struct ShortPoint {
    int16_t x;
    int16_t y;
};

// The control points of the least-squares quadratic B-spline through the points
// (font units or pixels; only the first kMaxBSplineFitPoints count), parameters by
// chord length. Replaces out by controlPointCount points.
//
// Returns false and leaves out empty when the request is refused: fewer than one
// point, controlPointCount below kBSplineOrder or above kMaxBSplineControlPoints.
// Returns false with out filled when the fit is not finite: that happens when every
// point coincides or when some knot interval receives no parameter (more control
// points than the chain determines). A false result must not be used as an outline.
[[nodiscard]] bool FitBSpline(std::span<const tagDBPOINT> points, int controlPointCount,
                              std::vector<tagDBPOINT>& out);

// The chord-length parameters FitBSpline gives the points (only the first
// kMaxBSplineFitPoints count): 0 at the first, 1 at the last, the distance along the
// chain between. Replaces t.
void ChordLengthParameters(std::span<const tagDBPOINT> points, std::vector<double>& t);
// FitBSpline with the parameters given (ChordLengthParameters of the same points):
// for fits of one chain with several control point counts.
[[nodiscard]] bool FitBSplineAtParameters(std::span<const tagDBPOINT> points, std::span<const double> parameters,
                                          int controlPointCount, std::vector<tagDBPOINT>& out);

// The same for 16-bit points; each control point rounded half away from zero to 16
// bits. On false with out filled, a non-finite coordinate has become 0.
[[nodiscard]] bool FitBSplineToShortPoints(std::span<const ShortPoint> points, int controlPointCount,
                                           std::vector<ShortPoint>& out);

// The clamped knot vector of controlPointCount control points (order + count knots):
// `order` zeros, then 1, 2, ... up to count − order, then `order` copies of
// count − order + 1. For order 3 and 4 control points: 0 0 0 1 2 2 2. Replaces knots.
void MakeClampedKnotVector(int controlPointCount, int order, std::vector<int>& knots);

// The values at x of the controlPointCount basis functions of the given order over the
// knots (at least controlPointCount + order of them), by the Cox–de Boor recursion
// with half-open knot intervals; at the last knot the last function is 1. Replaces out.
void BSplineBasis(int order, double x, int controlPointCount, std::span<const int> knots,
                  std::vector<double>& out);

// Inverts the size × size matrix stored row by row with rowStride doubles per row, in
// place, by Gauss–Jordan elimination without pivoting (the fit's normal matrices are
// symmetric and positive definite whenever the fit is determined). A zero pivot gives
// non-finite entries; the caller tests the result.
void InvertMatrixGaussJordan(int size, double* matrix, int rowStride);
