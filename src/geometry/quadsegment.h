#pragma once
// Mathematics of one quadratic Bézier segment of a TrueType outline: evaluation,
// flattening, splitting, length, extrema, bounding box, nearest parameter,
// perpendicular foot and crossings with lines and line segments.
//
// A segment is P0 = (x0, y0) on-curve start, P1 = (x1, y1) off-curve control point,
// P2 = (x2, y2) on-curve end, always passed as six doubles in that order. The
// parameter t runs from 0 at P0 to 1 at P2. Coordinates are font units with y
// upwards, so a positive orientation is counter-clockwise. Stateless and reentrant;
// outputs go to caller-owned variables and vectors (appended to unless said).

#include <vector>

#include "geometry/dbpoint.h"
#include "geometry/tolerances.h"

// One coordinate of Q(t) in the expanded form every function here uses, so that a
// point computed in two places agrees to the last bit.
inline double QuadCoordAt(double v0, double v1, double v2, double t)
{
    const double t2 = t * t;
    return v0 * t2 - 2.0 * v1 * t2 + v2 * t2 + 2.0 * v1 * t - 2.0 * v0 * t + v0;
}

// Q(t), through x and y.
inline void QuadPointAt(double x0, double y0, double x1, double y1, double x2, double y2, double t, double& x,
                        double& y)
{
    x = QuadCoordAt(x0, x1, x2, t);
    y = QuadCoordAt(y0, y1, y2, t);
}

// Direction of the tangent at t in radians, atan2(y'(t), x'(t)), in (−π, π].
double QuadTangentAngle(double x0, double y0, double x1, double y1, double x2, double y2, double t);

// Parameter where x'(t) (or y'(t)) is zero. No guard: a zero denominator gives a
// non-finite value, which no test for (0, 1) accepts.
double QuadExtremumParamX(double x0, double y0, double x1, double y1, double x2, double y2);
double QuadExtremumParamY(double x0, double y0, double x1, double y1, double x2, double y2);

// Tight box of the segment: left = smallest x, top = largest y, right = largest x,
// bottom = smallest y.
void QuadBoundingBox(double x0, double y0, double x1, double y1, double x2, double y2, double& left,
                     double& top, double& right, double& bottom);

// Arc length, summed over as many chords as the control polygon is long in whole
// units; 0 for a control polygon shorter than one unit.
double QuadSegmentLength(double x0, double y0, double x1, double y1, double x2, double y2);

// Squared distance from q to the nearest point of the straight segment a → b (to a
// when the segment has no length).
double SquaredDistanceToSegment(const tagDBPOINT& a, const tagDBPOINT& b, const tagDBPOINT& q);

// Replaces out by n + 1 points: P0, Q(i/n) for 0 < i < n, P2. n ≤ 1 gives P0 and P2.
void FlattenQuadSegment(double x0, double y0, double x1, double y1, double x2, double y2, int n,
                        std::vector<tagDBPOINT>& out);

// De Casteljau split at t: appends P0, A, M, B, P2 (halves P0 A M and M B P2).
void SplitQuadSegmentAt(double x0, double y0, double x1, double y1, double x2, double y2, double t,
                        std::vector<tagDBPOINT>& out);

// Split at an ascending list of parameters inside (0, 1): appends 2k + 3 points for k
// parameters, piece j being points 2j, 2j + 1, 2j + 2 of what was appended.
void SplitQuadSegmentAtParams(double x0, double y0, double x1, double y1, double x2, double y2,
                              const std::vector<double>& params, std::vector<tagDBPOINT>& out);

// Parameter of the sampled point of the segment nearest to (px, py): at most three
// passes of 999 samples, each narrowing the bracket 500 times. The ends themselves
// are never sampled (a point nearest an end gives a parameter within about 1e-8 of
// it). Always ends, however far the point is.
double QuadNearestParam(double x0, double y0, double x1, double y1, double x2, double y2, double px,
                        double py);

// True when the nearest point of the segment lies strictly within tolerance of
// (px, py) in x and in y; writes its parameter to *t only then, and only when t is given.
bool IsPointOnQuadSegment(double x0, double y0, double x1, double y1, double x2, double y2, double px,
                          double py, double tolerance, double* t = nullptr);

// The first stationary point of the distance from (px, py), in the cubic solver's
// root order, that lies in [0, 1] (or within kParameterTolerance of its ends): true
// and t unclamped. Otherwise false, with t the smallest non-negative root capped at
// 32767, or −1 when there is none.
bool QuadFootParam(double x0, double y0, double x1, double y1, double x2, double y2, double px,
                   double py, double& t);

// Distance from (px, py) to its perpendicular foot on the segment and the foot's
// parameter; false (distance untouched) when there is no foot.
bool QuadPointDistance(double x0, double y0, double x1, double y1, double x2, double y2, double px,
                       double py, double& distance, double& t);

// Roots of a·t² + b·t + c inside the unit range (ends within kParameterTolerance
// count, unclamped), in the solver's order: the first to t1, the second to t2.
int SolveQuadParamsInUnitRange(double a, double b, double c, double& t1, double& t2);

// Parameters (0 to 2) where the segment meets the line a·x + b·y + c = 0.
int IntersectQuadWithAxisLine(double x0, double y0, double x1, double y1, double x2, double y2, double a,
                              double b, double c, double& t1, double& t2);

// Crossings (0 to 2) of the segment with the line segment S0 = (sx0, sy0) to
// S1 = (sx1, sy1): each with its parameter on the curve and its point. A crossing
// counts when its point lies in the line segment's box widened by 1e-7; the first
// that counts fills the first slot.
int IntersectQuadWithSegment(double x0, double y0, double x1, double y1, double x2, double y2, double sx0,
                             double sy0, double sx1, double sy1, double& t1, double& cx1, double& cy1,
                             double& t2, double& cx2, double& cy2);

// Sign of the cross product (B − A) × (C − A): 1 counter-clockwise, −1 clockwise,
// 0 when its magnitude is below kCollinearCrossProduct.
int OrientationSign(double ax, double ay, double bx, double by, double cx, double cy);
