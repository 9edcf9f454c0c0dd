#pragma once
// Opening a contour along a line: the contour whose crossing with the line lies
// nearest the line's start loses the crossed piece and becomes an open path at the
// end of the outline, which the drawing tools can then continue or close. This is how
// the knife erases a piece of an outline when it cuts nothing.
//
// An open path begins with a point flagged exactly on-curve and contour start, and
// its last point has no end flag; the other points have neither flag. Plain C++.

#include <vector>

#include "geometry/glyphpoint.h"
#include "geometry/knifeglue.h"

// Opens the contour nearest the line's start; true when the points were changed. A
// crossing whose opening would leave nothing of the contour changes nothing.
bool OpenContourAlongLine(int x1, int y1, int x2, int y2, std::vector<CGlyphPoint>& points, const KvSnapWindow& snap);
// The crossing of the line with the outline nearest its start; false when none.
bool FindNearestCrossover(int x1, int y1, int x2, int y2, const std::vector<CGlyphPoint>& points,
                          const KvSnapWindow& snap, CROSSOVERPOINTINFO& nearest);
// One closed contour (its own array) opened at its first crossing with the line into
// out; false when the line does not cross it or nothing would be left.
bool OpenContourAtCrossing(int x1, int y1, int x2, int y2, const std::vector<CGlyphPoint>& contour,
                           const KvSnapWindow& snap, std::vector<CGlyphPoint>& out);
// The open path that removing point n leaves of the contour (with the curve pieces
// touching it), appended to out; false when it would be empty.
bool OpenContourAtPoint(const std::vector<CGlyphPoint>& contour, int n, std::vector<CGlyphPoint>& out);
