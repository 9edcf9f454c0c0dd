#pragma once
// The boundary of the area an outline fills under the non-zero winding rule, found on
// an arrangement of its elements: every straight segment and quadratic curve is cut
// where it meets another, equal pieces (a contour drawn twice, edges running along
// each other) become one piece with the sum of their windings, each piece learns the
// winding number on both its sides, and the pieces with filled area on one side only
// are joined at their end points into new contours, the filled area on their right.
//
// The winding number beside a piece is counted from a nearby grid line whose
// winding numbers are known from all the crossings on that line, so that a question
// costs the few pieces between the line and the point, not the whole outline.
// Plain C++: no Qt.

#include <cstddef>
#include <vector>

#include "geometry/dbpoint.h"
#include "geometry/glyphpoint.h"

enum class NonZeroUnionResult {
    Done,              // the new contours are in the destination
    TooManyCrossings,  // more than the crossings allowed: nothing was made
    Broken,            // the kept pieces did not close into contours: nothing was made
};

struct NonZeroUnion {
    NonZeroUnionResult result = NonZeroUnionResult::Done;
    // Whether elements crossed, touched or lay on one another: the contours were cut.
    bool cut = false;
    size_t crossings = 0;
};

// The new contours of outline (contours cut at the end flags; contours of fewer than
// two points are left out) appended to destination in doubles, each beginning with an
// on-curve point carrying the start flag and ending with a point carrying the end
// flag. A piece of an element that no crossing changed keeps the element's own points;
// an implied on-curve point between two off-curve points stays implied. Stops as
// soon as more than maxCrossings crossings are found.
NonZeroUnion UniteNonZero(const std::vector<CGlyphPoint>& outline, size_t maxCrossings,
                          std::vector<CDBGlyphPoint>& destination);
