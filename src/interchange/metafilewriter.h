#pragma once
// The whole outline of a glyph as an enhanced metafile, for other programs that take
// a picture from the clipboard.
//
// The picture is the outline as GDI's PolyDraw draws it: each quadratic curve of the
// font written as the one cubic Bézier that traces it exactly (integer control
// points), contour by contour. The records are a path bracket filled with the winding
// rule and stroked with the black pen, so the picture is the glyph as printed; the
// mapping (anisotropic, window extent 32767 × 32767, viewport extent 32767 × −32767)
// makes one logical unit one font unit with y pointing up. The frame gives the em
// height (ascent + descent) 101.6 millimetres, as a 4-inch character.

#include "geometry/glyphpoint.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// One point of a PolyDraw path and its type byte.
inline constexpr uint8_t kPolyDrawCloseFigure = 0x01;
inline constexpr uint8_t kPolyDrawLineTo = 0x02;
inline constexpr uint8_t kPolyDrawBezierTo = 0x04;
inline constexpr uint8_t kPolyDrawMoveTo = 0x06;
struct KvPolyDrawPoint {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t type = 0;
    friend bool operator==(const KvPolyDrawPoint&, const KvPolyDrawPoint&) = default;
};

// The PolyDraw path of every point of the outline: an on-curve point moves to (a
// contour start), draws a line to it, or closes the figure (a contour end); an
// off-curve point Q from the current point P0 to E (the contour's start after a
// contour end, else the next point, or its midpoint with Q when that is off-curve
// too) adds the control points (2Q + P0) / 3 and (E + 2Q) / 3 (whole sums, truncated
// toward zero) and E. The path stops at an off-curve point with nothing after it.
std::vector<KvPolyDrawPoint> OutlinePolyDrawPath(const std::vector<CGlyphPoint>& points);

// The enhanced metafile of the outline; empty when the outline has no width or no
// height, ascent + descent (the em height the frame is measured by) is not positive,
// or this program's metafile reader would refuse the picture at that em (so that a
// copy never offers a picture its own paste cannot take).
QByteArray WriteOutlineEmf(const std::vector<CGlyphPoint>& points, int32_t ascent, int32_t descent);
