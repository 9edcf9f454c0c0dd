#pragma once
// Deleting points and contours of an outline held as one array of CGlyphPoint, as the
// edit commands and tools do it, keeping every contour well-formed: each surviving
// contour starts with a contour-start point and ends with a contour-end point, and a
// contour left with fewer than three points is removed whole.

#include "geometry/glyphpoint.h"

#include <vector>

// No points, or the last point ends a contour (no contour is being drawn).
bool IsOutlineClosed(const std::vector<CGlyphPoint>& points);
// At least one contour whose points are all selected.
bool HasFullySelectedContour(const std::vector<CGlyphPoint>& points);
// Deletes every selected point. Contours whose start is selected first begin at their
// first unselected on-curve point; a contour keeping at least three points loses only
// its selected points (its first remaining point takes the start flag, made on-curve
// when the start itself went, and its last the end flag when the end went); a contour
// that would keep fewer goes whole. True when anything was deleted.
bool DeleteSelectedPoints(std::vector<CGlyphPoint>& points);
// Removes every contour holding at least one selected point. True when any went.
bool DeleteContoursWithSelection(std::vector<CGlyphPoint>& points);
// Deletes one point by the same rules (a contour of three points or fewer goes
// whole). InvalidArgumentException for an index outside the array.
void DeletePointAt(std::vector<CGlyphPoint>& points, int index);
