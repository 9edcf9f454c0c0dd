#pragma once
// Conversion of cubic Bézier curves (from metafiles, SVG files and pasted outlines of
// cubic editors) into chains of TrueType quadratic curves that stay within a given
// distance of them.
//
// The cubic's parameter range is halved recursively until each part is matched by a
// quadratic B-spline of three to six control points (geometry/bsplinefit.h) whose
// curves stay within the tolerance of the part; the control points then become
// on-curve and off-curve points of the outline. Parts are named by a path key of
// binary digits: the whole curve is "0", and a part K is halved into K + "0" (first
// half) and K + "1" (second half). A key of length L read as a base-2 number o covers
// the parameter range o / 2^(L−1) to (o + 1) / 2^(L−1).
//
// A cubic is passed as eight coordinates P0 (start), P1, P2 (controls), P3 (end), x
// before y, in font units. Stateless and reentrant; plain C++.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/dbpoint.h"

// The cubic's coordinates, x0 y0 x1 y1 x2 y2 x3 y3.
using CubicCoords = std::array<double, 8>;

// Parameter samples of a part of the cubic taken per fit: 96 intervals.
inline constexpr int kCubicPartSampleIntervals = 96;
// Fewest and most control points tried per part before it is halved.
inline constexpr int kQuadSplineMinControlPoints = 3;
inline constexpr int kQuadSplineMaxControlPoints = 6;
// Ends the halving: a part this many halvings deep is emitted as its samples (points
// on the cubic) when it still does not fit. Far below the 31 binary digits a part
// index can hold; tolerances at or above kMinCubicMaxErrorFontUnits are met long
// before it on any cubic of 16-bit coordinates.
inline constexpr int kMaxCubicSplitDepth = 24;
// The smallest tolerance the conversion works to. A smaller request (zero, negative,
// NaN) would halve every part down to the depth cap, in the rounding noise of the
// distance measure; it is raised to this value.
inline constexpr double kMinCubicMaxErrorFontUnits = 1.0 / 64.0;
// Added to every coordinate while fitting, so that the fit runs on the non-negative
// integer positions the outline's usual range maps to.
inline constexpr double kCubicFitOffset = 4000.0;

// One fitted part of the cubic: its points (on-curve flag kPointOnCurve, off-curve 0)
// and its path key.
struct CPartitionCurve {
    std::vector<CDBGlyphPoint> points;
    std::string key;
};

// Appends the quadratic outline that replaces the cubic, from P0 (included, on-curve)
// to P3 (included, on-curve). The quadratic curves and the cubic stay within
// maxErrorFontUnits of each other, either way round, at the densely spread points
// where the fit measures them (95 per quadratic piece, two per cubic sample).
// The fit runs on the control points truncated toward zero after adding
// kCubicFitOffset: a fractional coordinate above −4000 is fitted as the whole unit
// below it, and only P3 keeps its fraction. Coordinates beyond −36768..28767 are
// clamped to that range while fitting. Always succeeds.
void ConvertCubicToQuadratic(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                             double y3, double maxErrorFontUnits, std::vector<CDBGlyphPoint>& out);

// The same for integer input, appending each point rounded half away from zero to 16
// bits with its flags.
void ConvertCubicToGlyphPoints(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t x3, int32_t y3, double maxErrorFontUnits, std::vector<CGlyphPoint>& out);

// Fits the part of the cubic named by key, halving it until every part fits (or the
// depth cap is reached), and appends the fitted parts to parts. The cubic's
// coordinates are whole font units (offset positions). A key that is empty, holds a
// character other than '0' and '1', or is longer than kMaxCubicSplitDepth + 1 digits
// adds nothing.
void PartitionCubicRecursive(const std::array<int16_t, 8>& cubic, double maxErrorFontUnits,
                             std::vector<CPartitionCurve>& parts, const std::string& key);

// Fits part partIndex of partCount equal parts of the cubic with 3 to 6 control
// points. Returns 1 with the points appended when a fit stays within the tolerance
// (or the part is too short to fit: then its samples are appended), 0 when the part
// must be halved. A fit with a non-finite control point is rejected. The fit of three
// control points (one quadratic, which keeps to one side of the line between its ends)
// is not tried when samples lie beyond the tolerance on both sides of that line.
int FitQuadSplineToCubicPart(const CubicCoords& cubic, uint32_t partCount, uint32_t partIndex,
                             double maxErrorFontUnits, std::vector<CDBGlyphPoint>& out);

// Samples of the part with their parameters, as the distance measure uses them.
struct CubicPartSamples {
    std::vector<tagDBPOINT> points;
    std::vector<double> params;
};

// The part's kCubicPartSampleIntervals + 1 samples at parameters evenly spread over
// it, without every sample that lies within kNearPointFontUnits (in x and in y) of the
// last one kept.
CubicPartSamples SampleCubicPart(const CubicCoords& cubic, uint32_t partCount, uint32_t partIndex);

// 1 when every test point of the quadratic curves that the control points stand for
// (95 per piece) lies within the tolerance of the cubic part, and every sample of the
// part and every point halfway between two samples lies within the tolerance of those
// curves; 0 as soon as one does not, or when a distance is not a number. Each distance
// is the nearest point found by following the curve from the point measured before
// (a few Newton steps), and where that is too far, CubicPointDistanceSq's search over
// the whole part (or its like over the pieces): the point passes when either is within
// the tolerance, both being distances to points of the curve. Where the following had
// lost the curve and the whole search finds the point, the next point is followed
// from there: near a loop or cusp every later point would otherwise need the whole
// search. Every eighth test point of the pieces is measured first, since a fit that
// is refused is mostly found out by a few of them. A test point that the following
// finds too far is first compared with where the part can be at all
// (CubicPartProvablyBeyond): one provably beyond the tolerance refuses the fit
// without the whole search, which could only have found it beyond too.
int CheckQuadSplineDeviation(const CubicCoords& cubic, const CubicPartSamples& samples,
                             const std::vector<tagDBPOINT>& controlPoints, double maxErrorSquared);

// True when q lies farther than tolerance from every point of the part between its
// first and last sample, by more than the rounding of any measure could make up: a
// check that measures q then refuses the fit. The part lies within Δt²·max|B″|/8 of
// the chord between each two consecutive samples (Δt their parameter span); q is
// compared with those bands. False where that does not show it, and for a cubic with
// a coordinate beyond 100 000 units or that is not a number.
bool CubicPartProvablyBeyond(const CubicCoords& cubic, const CubicPartSamples& samples, const tagDBPOINT& q,
                             double tolerance);

// Squared distance from q to the cubic near the part: the nearest sample, refined by a
// search on the cubic around the sample segment nearest to q. Never below the true
// distance to the cubic (every value taken is a distance to a point of it); infinite
// with fewer than two samples.
double CubicPointDistanceSq(const CubicCoords& cubic, const CubicPartSamples& samples, const tagDBPOINT& q);

// The largest distance between the cubic and the quadratic (x0 y0 x1 y1 x2 y2) at
// equal parameters t = i/100, 0 < i < 100.
double MaxCubicQuadDeviation(const CubicCoords& cubic, const std::array<double, 6>& quad);

// The cubic at t.
tagDBPOINT CubicPointAt(const CubicCoords& cubic, double t);
