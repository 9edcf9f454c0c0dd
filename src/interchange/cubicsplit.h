#pragma once
// Cubic-to-quadratic conversion for drawings of any size. The converter of the
// geometry layer fits on whole coordinates in a window of about 65 000 units; a
// cubic from an imported drawing can be larger or lie far from the origin. Here a
// cubic is moved next to the origin for the fit and back afterwards, and one that is
// too long even then is halved (de Casteljau) until its parts fit.

#include "geometry/dbpoint.h"

#include <vector>

// Appends the inner points of the quadratic outline that replaces the cubic P0 P1 P2
// P3: every point the converter returns except P0 and P3, with its flags. A cubic
// with a coordinate that is not a finite number appends nothing; one wider than 256
// times kCubicConvertSpan becomes a chain of 256 chords.
void AppendCubicAsQuadratics(const tagDBPOINT& p0, const tagDBPOINT& p1, const tagDBPOINT& p2, const tagDBPOINT& p3,
                             double tolerance, std::vector<CDBGlyphPoint>& out);

// The widest a cubic may span (in x or y) before it is halved.
inline constexpr double kCubicConvertSpan = 28000.0;
