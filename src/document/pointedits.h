#pragma once
// Point and contour edits of one outline, as the edit commands apply them: points
// turned on-curve or off-curve, contours reversed, a point added in the middle of a
// segment or by coordinates, a point made its contour's start, and selected points
// moved outward (bold) or inward (thin) by a few units.
//
// Outlines are CGlyphPoint arrays in contour order (see contourops.h). Every function
// here keeps two invariants of a closed outline: each contour runs from one start
// flag to one end flag, and a contour's start point is on-curve. A contour still being
// drawn (the last run of the array without an end flag) is left open. Point indices
// outside the array raise InvalidArgumentException. Core layer: no widgets.

#include "geometry/glyphpoint.h"

#include <cstdint>
#include <vector>

// --- On-curve and off-curve -------------------------------------------------------------

// Every selected off-curve point becomes on-curve. True when any changed.
bool ConvertSelectedToOnCurve(std::vector<CGlyphPoint>& points);
// Every selected on-curve point that does not start its contour becomes off-curve.
// True when any changed.
bool ConvertSelectedToOffCurve(std::vector<CGlyphPoint>& points);

// The point popup's "to on-curve" on the target: a selected target converts the whole
// selection; an unselected off-curve target alone becomes on-curve and the only
// selected point. True when anything changed.
bool ConvertTargetToOnCurve(std::vector<CGlyphPoint>& points, int target);
bool CanConvertTargetToOnCurve(const std::vector<CGlyphPoint>& points, int target);
// The popup's "to off-curve": a selected target converts the selection (contour starts
// stay on-curve); a contour start gives its start to the first on-curve point after it
// (the contour passes the same points in the same order) and becomes an off-curve
// point of the contour's body, selected; any other on-curve target alone becomes
// off-curve and the only selected point. True when anything changed.
bool ConvertTargetToOffCurve(std::vector<CGlyphPoint>& points, int target);
bool CanConvertTargetToOffCurve(const std::vector<CGlyphPoint>& points, int target);

// --- Contours -------------------------------------------------------------------------------

// Reverses each closed contour (with onlyFullySelected, each whose points are all
// selected): the start keeps its place, the points after it are written back in
// reverse order and the end flag moves to the new last point. Every point keeps its
// own on-curve and selected flags. True when any contour was reversed.
bool ReverseContours(std::vector<CGlyphPoint>& points, bool onlyFullySelected);
// Reverses the contour first..last (its start keeps its place, the end flag moves to
// the new last point); nothing for a range outside the array or under two points.
void ReverseContourRange(std::vector<CGlyphPoint>& points, int first, int last);
// DeleteDuplicateOnCurvePoints on every closed, fully selected contour. True when
// points were removed.
bool DeleteDuplicatesOfSelectedContours(std::vector<CGlyphPoint>& points);

// Whether the target can become its contour's start: on-curve, not the start already,
// and in a closed contour.
bool CanMakeContourStart(const std::vector<CGlyphPoint>& points, int target);
// Rotates the target's contour to begin at the target. True when it did.
bool MakeContourStart(std::vector<CGlyphPoint>& points, int target);

// --- Added points -------------------------------------------------------------------------------

// Inserts a point in the middle of the segment that ends at the target (for a contour
// start, of the closing segment from the contour's end back to it: the new point then
// ends the contour). Midpoints truncate toward zero. The new point is on-curve or
// off-curve as asked and the only selected point. Returns its index; -1 (nothing
// changed) for the start of a contour still being drawn, which has no closing
// segment.
int InsertMidpoint(std::vector<CGlyphPoint>& points, int target, bool onCurve);

// What "add control point" does with the outline as it is.
enum class KvAddPointCase {
    Refused,        // the first selected point is point 0: nothing to insert before
    NewContour,     // appended as the start of a new contour
    ContinueOpen,   // appended to the contour being drawn
    InsertBefore,   // inserted before the first selected point
};
struct KvAddPointPlan {
    KvAddPointCase kind = KvAddPointCase::Refused;
    int insertAt = 0;               // where the point goes
    bool disableContourEnd = false; // the dialog's choices the case leaves open
    bool disableOffCurve = false;
    bool contourEnd = false;        // the choice the dialog starts with
};
KvAddPointPlan PlanAddPoint(const std::vector<CGlyphPoint>& points);
// Adds the point as planned. A new contour's point is an on-curve start; otherwise the
// point is on-curve or off-curve as asked, and ends its contour when contourEnd is
// set (and the plan allows it). Inserted before a contour start with the end flag,
// the point becomes the new end of the contour before it. Returns the new index.
int ApplyAddPoint(std::vector<CGlyphPoint>& points, const KvAddPointPlan& plan, int32_t x, int32_t y,
                  bool offCurve, bool contourEnd);

// --- Bold and thin -------------------------------------------------------------------------------

// The point cur moved by amount to the left (ThickenPoint) or right (ThinPoint) of
// both edges prev→cur and cur→next, with cur's flags: where the two shifted edges
// cross, x rounded half away from zero and y then taken on the shifted outgoing edge
// at that x and rounded. A vertical edge fixes x at its shifted x, truncated toward
// zero; parallel edges move the point along the normal of the outgoing edge, truncated.
// A spike (a corner sharper than about 11.5 degrees) moves at most ten times the
// amount, in the crossing's direction, so that it cannot shoot away.
CGlyphPoint ThickenPoint(CGlyphPoint prev, CGlyphPoint cur, CGlyphPoint next, int amount);
CGlyphPoint ThinPoint(CGlyphPoint prev, CGlyphPoint cur, CGlyphPoint next, int amount);
// Moves every selected point of a closed contour as ThickenPoint (bold) or ThinPoint
// does, each from the positions its neighbours had before. Outlines of two points or
// fewer are left alone. True when any point moved.
bool ThickenSelection(std::vector<CGlyphPoint>& points, int amount, bool bold);
