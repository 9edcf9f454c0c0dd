#pragma once
// Removal of overlapping contours: a glyph outline is replaced by the boundary of the
// area it fills under the non-zero winding rule. Contour parts inside filled area
// are dropped, the remaining pieces are joined at the crossing points, and each new
// contour runs with the filled area on its right (clockwise outside,
// counter-clockwise around holes, y upwards). Also the point clean-up of integer
// outlines that other importers share.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/glyphpoint.h"
#include "geometry/contourintersect.h"

// Results of RemoveOverlappingContours.
inline constexpr int kOverlapUnchanged = 0;   // no crossing and no point removed
inline constexpr int kOverlapChanged = 1;     // the destination differs: callers take it
inline constexpr int kOverlapMalformed = -1;  // the outline's last point is not a contour end:
                                              // the destination got the source unchanged
inline constexpr int kOverlapFailed = -2;     // the new outline did not cover the same area:
                                              // the destination got the source unchanged
inline constexpr int kOverlapTooComplex = -3; // more than kMaxOverlapCrossings crossings:
                                              // the destination got the source unchanged

// The most crossings overlap removal takes on. The work grows with the points and the
// crossings, but a tangle of a few thousand points crossing each other everywhere has
// hundreds of thousands of crossings, and each costs a few hundred bytes through the
// stages; beyond this an outline is refused, as soon as its crossings are counted,
// rather than filling the memory. (A contour of 2,000 points placed at random crosses
// itself about 440,000 times; a glyph of IPAex Gothic with six shifted copies of
// itself over it, under 2,000 times.)
inline constexpr size_t kMaxOverlapCrossings = 500'000;

// Appends to destination the outline of the area that source fills. Returns
// kOverlapChanged when crossings were found or points were removed, kOverlapUnchanged
// otherwise (the destination then holds the cleaned outline, possibly with contours
// turned to run with their filled side on the right), kOverlapMalformed for an
// outline whose last point lacks the end flag, kOverlapTooComplex for one with more
// than kMaxOverlapCrossings crossings. One-point contours (markers without
// area) are carried over unchanged after the new contours.
// Before it is handed out, the new outline's filled area is compared with the
// source's (OutlinesFillAlike); where they differ by more than the rounding of
// crossing points along the edges, the result is refused (kOverlapFailed) rather than
// a glyph losing or gaining area.
int RemoveOverlappingContours(const std::vector<CGlyphPoint>& source, std::vector<CGlyphPoint>& destination);

// Whether two outlines fill the same area by the non-zero rule, looked at in cells of
// 8 × 8 font units and leaving out a band of one cell along their edges: true for
// outlines that differ only by rounding, false when a stroke or hole wider than about
// three cells is lost or added.
bool OutlinesFillAlike(const std::vector<CGlyphPoint>& a, const std::vector<CGlyphPoint>& b);

// Integer clean-up, contour by contour, coordinates compared exactly. A contour left
// with fewer than three points by a removal is deleted whole.
// Removes repeated on-curve points and zero-length curves (on, off, on at one place).
void RemoveDuplicateOnCurvePoints(std::vector<CGlyphPoint>& outline);
// Removes an off-curve point that lies on one of its two on-curve neighbours.
void RemoveDegenerateOffCurvePoints(std::vector<CGlyphPoint>& outline);
// Removes runs on, off, off, on whose four points lie at one place.
void RemoveZeroLengthCurves(std::vector<CGlyphPoint>& outline);

// Normalises every contour of working (cut at the end flags) and appends what remains.
// Nothing is produced when the last point lacks the end flag.
void NormalizeOutlineContours(const DBOutline& working, DBOutline& normalized);

// Removes redundant points of one closed contour until none is left: points on a
// straight line between their neighbours, off-curve points at cusps, on-curve points
// where a curve doubles back along the line before it. A contour left with fewer
// than three points is emptied. The contour is turned to begin with an on-curve point.
void NormalizeContour(std::vector<CDBGlyphPoint>& contour);

// Corner tests at B of A-B-C, by the directions from B to A and from B to C.
// A cusp: both directions within 0.1°.
bool IsCuspAt(double ax, double ay, double bx, double by, double cx, double cy);
// Collinear: two of the points coincide, or the directions are equal or opposite
// within 0.1°.
bool IsCollinearAt(double ax, double ay, double bx, double by, double cx, double cy);
// The same with the given tolerance in degrees.
bool IsCollinearWithin(double ax, double ay, double bx, double by, double cx, double cy, double degrees);

// The classified crossing list of a normalised outline: crossings found and placed on
// both elements, curves split at them, flat loops and coincident points removed,
// elements classified and partners linked. With more than maxCrossings crossings the
// list is left as it was and the result is CrossingSearch::TooMany.
CrossingSearch BuildClassifiedCrossingList(const DBOutline& normalized, CrossingList& list,
                                           CrossingSerialCounter& serials, size_t maxCrossings = SIZE_MAX);

// Copies the list contour by contour, making every crossing on a curve an on-curve
// point between the split pieces of that curve.
void SplitCurvesAtCrossings(const CrossingList& list, CrossingList& out, CrossingSerialCounter& serials);

// Removes degenerate loops between coincident crossing points.
void RemoveFlatLoops(CrossingList& list);

// Merges consecutive on-curve records closer than tolerance in both coordinates.
void MergeCoincidentOnCurveRecords(CrossingList& list, double tolerance);
