#pragma once
// Lasso cut: the filled area of a glyph cut along a free-hand lasso into two outlines,
// the cut piece (the filled area inside the lasso) and the remainder (the filled area
// outside it). Where the lasso crosses the glyph, the new edges follow the lasso,
// smoothed into curves by the freehand fitter; the piece and the remainder share those
// edges point for point, so together they fill exactly what the glyph filled.
//
// The cut works in double precision on copies of the points and returns integer
// points: outer contours clockwise, holes counter-clockwise (font units, y up).
//
// How: the contours that meet the lasso are reduced to the boundary of their filled
// area (overlap removal), the lasso to the boundary of its own non-zero fill; both
// then run with their filled side on the right. Every crossing of the two boundaries
// splits both into runs; a run of the outline is inside or outside the lasso, a run
// of the lasso inside or outside the glyph. The piece is the outline's runs inside
// the lasso joined with the lasso's runs inside the glyph; the remainder is the
// outline's runs outside the lasso joined with the same lasso runs walked backwards.
// The lasso is shifted by a fraction of a font unit far below the output's rounding,
// so that no lasso vertex lies exactly on the outline and no crossing is degenerate.
// Plain C++.

#include <cstdint>
#include <vector>

#include "geometry/glyphpoint.h"
#include "geometry/region.h"

// Diagnostic switches of the cut (read by the caller from the program's settings).
struct KvLassoCutOptions {
    bool debug = false;            // enables the two below
    bool noMouseToCurve = false;   // the new edges follow the lasso polygon point for point
    bool mouseCurveAdd = false;    // only add the lasso itself to the piece, as a polygon contour
};

// Results of DoCutGlyphFreeSelect.
inline constexpr int kLassoCutDone = 1;
inline constexpr int kLassoCutNothing = 0;   // empty outline, lasso of two points or fewer, nothing inside it
inline constexpr int kLassoCutFailed = -1;   // the pieces could not be rejoined; the outputs are not to be used

class CCutGlyphFreeSelect {
public:
    CCutGlyphFreeSelect() = default;
    virtual ~CCutGlyphFreeSelect() = default;

    // Cuts outline along the closed lasso polygon (font units, in drawing order) into
    // the cut piece and the remainder, appended to the two outputs. Contours that do
    // not meet the lasso, one-point contours and a contour still being drawn go to the
    // remainder unchanged.
    int DoCutGlyphFreeSelect(const std::vector<CGlyphPoint>& outline, const std::vector<KvPoint>& lasso,
                             std::vector<CGlyphPoint>& piece, std::vector<CGlyphPoint>& remainder,
                             const KvLassoCutOptions& options = {});

    // Crossings found by the last cut.
    int32_t CrossingCount() const { return m_nSerial; }

private:
    int32_t m_nSerial = 0;
};

// Every contour start is the first point or follows a contour end, is on-curve, and
// its contour has at least three points; the last point ends a contour.
bool CheckContourFlags(const std::vector<CGlyphPoint>& points);
