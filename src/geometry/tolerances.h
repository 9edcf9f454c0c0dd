#pragma once
// The tolerances of the outline geometry, each named once by what it compares, with
// comparisons that read as words. Coordinates are font units; the outline they come
// from is 16-bit integers, so a coordinate is at most 2^15 in magnitude and one
// rounding step of a double there is 2^15 · DBL_EPSILON ≈ 7.3e-12.
//
// Which to use:
// - two points or coordinates that should be one: SamePoint / SameCoordinate when
//   both come from exact arithmetic on the outline, NearPoint when either comes from
//   sampling or a search (a crossing, a sample of a curve);
// - a curve parameter t in 0..1: SameParameter;
// - a coefficient, discriminant or root of the equation solvers: ApproximatelyZero /
//   ApproximatelyEqual;
// - a cross product of two directions: the k...CrossProduct constant of the test.
// A tolerance that belongs to one algorithm alone (a search's stopping width, the
// slack of a screening box) stays named beside that algorithm.
// Plain C++: no Qt.

#include <cfloat>
#include <cmath>

// Coordinates closer than this are the same point. Just above one rounding step of a
// coordinate at the 16-bit limit (about 1.4 such steps), so one point reached by two
// exact computations that round differently in the last place still meets itself; a
// font unit is 1e11 times larger, so no two distinct outline points ever meet.
inline constexpr double kSamePointFontUnits = 1e-11;

// Points computed by sampling or by a search (crossings found on chords or by the
// nearest-parameter search, consecutive samples of a curve) that are closer than this
// are the same point. Those computations place one point a little differently by
// route; a millionth of a font unit still disappears in the rounding to whole units
// that every result gets.
inline constexpr double kNearPointFontUnits = 1e-6;

// Curve parameters closer than this are the same parameter. A root meant to be 0 or 1
// (a crossing at a segment's end) misses it by the solver's rounding; this allows
// many thousand steps of a double at 1 (DBL_EPSILON ≈ 2.2e-16), while moving a point
// of a 16-bit curve by a few millionths of a font unit at most.
inline constexpr double kParameterTolerance = 1e-11;

// Below this magnitude a coefficient, discriminant or root difference of the equation
// solvers counts as zero. The coefficients are built from font-unit coordinates, so a
// value this small means a term that is absent (a straight segment, a double root),
// not a small one; dividing by it would throw the roots to infinity.
inline constexpr double kSolverZero = 1e-11;

// Cross products of direction vectors (font units²) below which the directions count
// as parallel. Three sizes for three tests:
// - the segment crossing tests: only a cross product at rounding level is parallel,
//   so that every crossing of segments that are not exactly parallel is found; the
//   box tests that follow drop the far-off ones.
inline constexpr double kParallelSegmentsCrossProduct = 1e-11;
// - the orientation of three points ((B − A) × (C − A), twice the triangle's area):
//   a product of coordinate differences carries more rounding than a coordinate,
//   hence ten times the coordinate tolerance; a triangle that flat is a line.
inline constexpr double kCollinearCrossProduct = 1e-10;
// - the crossing of two infinite lines, a point that a construction goes on to build
//   on: nearly parallel lines would place it arbitrarily far away, so they count as
//   parallel much earlier.
inline constexpr double kParallelLinesCrossProduct = 1e-5;

static_assert(kSamePointFontUnits > 32768.0 * DBL_EPSILON, "above the rounding step of a 16-bit coordinate");
static_assert(kSamePointFontUnits < kNearPointFontUnits, "exact points compare more strictly than computed ones");

inline bool SameCoordinate(double a, double b)
{
    return std::fabs(a - b) < kSamePointFontUnits;
}

inline bool SamePoint(double ax, double ay, double bx, double by)
{
    return SameCoordinate(ax, bx) && SameCoordinate(ay, by);
}

// Any two point records with x and y (tagDBPOINT, CDBPoint, CDBGlyphPoint ...).
template <typename A, typename B>
inline bool SamePoint(const A& a, const B& b)
{
    return SamePoint(a.x, a.y, b.x, b.y);
}

inline bool NearPoint(double ax, double ay, double bx, double by)
{
    return std::fabs(ax - bx) < kNearPointFontUnits && std::fabs(ay - by) < kNearPointFontUnits;
}

template <typename A, typename B>
inline bool NearPoint(const A& a, const B& b)
{
    return NearPoint(a.x, a.y, b.x, b.y);
}

inline bool SameParameter(double t, double u)
{
    return std::fabs(t - u) < kParameterTolerance;
}

inline bool ApproximatelyZero(double v)
{
    return std::fabs(v) < kSolverZero;
}

inline bool ApproximatelyEqual(double a, double b)
{
    return ApproximatelyZero(a - b);
}
