#pragma once
// Crossings of the elements of an outline and the crossing list of overlap removal.
//
// An element of a contour is a straight segment between two consecutive on-curve
// points, a quadratic curve (start, off-curve control point, end; an end between two
// off-curve points is their middle), or the closing segment from the contour's last
// point back to its first. An element is named by the index of the point it ends at:
// a segment by its end point, a curve by the point after its control point, the
// closing element by the contour's start point.
//
// The crossing list (std::vector<CIntersectPoint>) holds the outline's points and the
// crossing points in contour order; see CIntersectPoint for the fields. Every crossing
// is recorded on both elements that meet there, the two records sharing one serial
// number. Points and curves are passed as doubles, x then y, points in order.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/dbpoint.h"

using DBOutline = std::vector<CDBGlyphPoint>;
using CrossingList = std::vector<CIntersectPoint>;

// Serial numbers of crossing-list records: one counter per overlap removal, so that
// the operation keeps no process-wide state. A crossing and its partner share a number.
class CrossingSerialCounter {
public:
    int32_t Next() { return ++m_last; }

private:
    int32_t m_last = 0;
};

// "No second point" in the results of IntersectSegments.
inline constexpr double kNoSecondPoint = 65536.0;

// Crossing of segments A→B and C→D, half-open: A and C count, B and D do not. Returns 1
// with the point in x (and, for collinear overlaps with the collinear option, a
// second point in x2, else (kNoSecondPoint, kNoSecondPoint)), or 0.
int IntersectSegments(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy,
                      tagDBPOINT& x, tagDBPOINT& x2, bool collinear);

// Crossing of A→B and C→D with both end points B and D excluded; exact to 1e-11.
bool IntersectSegmentsHalfOpen(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                               double dy, tagDBPOINT& x);

// Crossing of A→B and C→D, end points included; exact to 1e-11.
bool IntersectSegmentsClosed(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                             double dy, tagDBPOINT& x);

// Sense in which the edge P→Q crosses a ray: with yAxis, 1 when P.y > Q.y, −1 when
// P.y < Q.y; without, 1 when P.x < Q.x, −1 when P.x > Q.x; else 0. Both give the same
// sign to an edge crossing a downward and a leftward ray in the same rotational sense.
int CompareCrossingOrder(bool yAxis, double px, double py, double qx, double qy);

// True when one of 20 chords of curve X crosses curve Y.
bool QuadCurvesMayCross(double x0, double y0, double x1, double y1, double x2, double y2, double y0x,
                        double y0y, double y1x, double y1y, double y2x, double y2y);

// Crossings of curve Y with 1000 chords of curve X, appended: points, parameters on X
// and on Y. A crossing at the shared end of two chords is reported once.
void IntersectQuadCurveByChords(double x0, double y0, double x1, double y1, double x2, double y2, double y0x,
                                double y0y, double y1x, double y1y, double y2x, double y2y,
                                std::vector<tagDBPOINT>& points, std::vector<double>& paramsX,
                                std::vector<double>& paramsY);

// Crossings of curves X and Y, appended in order along X. Identical curves give one
// crossing at their start (parameters 0 and 0); a curve and its reverse give none;
// crossings at either curve's end are left out.
void IntersectQuadCurves(double x0, double y0, double x1, double y1, double x2, double y2, double y0x,
                         double y0y, double y1x, double y1y, double y2x, double y2y,
                         std::vector<tagDBPOINT>& points, std::vector<double>& paramsX,
                         std::vector<double>& paramsY);

// Crossings of the segment P→Q (ending at outline point firstIndex) with every later
// element of the outline, appended to out as crossing records ordered from P.
void CollectSegmentCrossings(double px, double py, double qx, double qy, int firstIndex, const DBOutline& outline,
                             CrossingList& out, CrossingSerialCounter& serials);

// Crossings of the curve P0, C, E with every element from outline point firstIndex on,
// appended to out as crossing records ordered by parameter on the curve.
void CollectCurveCrossings(double p0x, double p0y, double cx, double cy, double ex, double ey, int firstIndex,
                           const DBOutline& outline, CrossingList& out, CrossingSerialCounter& serials);

// The first crossing list: the outline's points with, after each element's end, the
// crossings of that element with later elements. True when any crossing was found.
// Each contour must end with a point carrying the end flag. The later elements that
// can meet an element are looked up in a grid, so the time grows with the elements
// and the crossings, not with every pair of elements.
bool CollectContourCrossings(const DBOutline& outline, CrossingList& out, CrossingSerialCounter& serials);

// What a search for crossings came to.
enum class CrossingSearch {
    None,      // no crossing
    Found,     // crossings found
    TooMany,   // more than the search was allowed to take on: the list was dropped
};

// CollectContourCrossings, stopping as soon as more than maxCrossings crossing records
// are found: out is then left as it was given and the result is TooMany.
CrossingSearch CollectContourCrossingsUpTo(const DBOutline& outline, CrossingList& out,
                                           CrossingSerialCounter& serials, size_t maxCrossings);

// The second crossing list: every crossing of the first list placed on both of its
// elements, in order along each element.
void InsertCrossingsIntoContours(const CrossingList& first, const DBOutline& outline, CrossingList& out);

// Appends the pending records of the element ending at outline point endIndex, with a
// partner copy of every first-list crossing recorded against that element, in order
// along the element; empties pending.
void MergeElementCrossings(const CrossingList& first, int endIndex, CrossingList& pending,
                           const DBOutline& outline, bool curve, CrossingList& out);

// Appends the records farthest from (px, py) first (stable).
void SortCrossingsByDistance(const CrossingList& records, CrossingList& out, double px, double py);

// Appends the records by their own parameter, ascending (stable).
void SortCrossingsByParameter(const CrossingList& records, CrossingList& out);

// Sets every crossing record's partner index to the index of the first other record
// with the same serial (−1 when there is none).
void LinkCrossingPartners(CrossingList& list);
