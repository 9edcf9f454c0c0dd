#pragma once
// An outline point with the working fields of bitmap tracing. Traced boundaries and
// freehand strokes are kept in this type while they are simplified and fitted; only
// the CGlyphPoint part reaches an outline. Plain C++: no Qt.

#include <cstdint>

#include "geometry/glyphpoint.h"

// Bits of CBmpPoint::marks.
inline constexpr uint16_t kBmpMarkStraightBreak = 0x0001;   // break point that starts a straight span
inline constexpr uint16_t kBmpMarkCurvedBreak = 0x0002;     // break point that starts a curved span
inline constexpr uint16_t kBmpMarkFittedControl = 0x0004;   // control point made by the curve fit

class CBmpPoint : public CGlyphPoint {
public:
    // A point, or a copy of the CGlyphPoint part only: the working fields are 0.
    CBmpPoint() : CGlyphPoint(int16_t(0), int16_t(0), uint16_t(0)) {}
    CBmpPoint(int16_t px, int16_t py, uint16_t pflags) : CGlyphPoint(px, py, pflags) {}
    CBmpPoint(const CGlyphPoint& p) : CGlyphPoint(p) {}   // NOLINT: working fields reset
    CBmpPoint& operator=(const CGlyphPoint& p)
    {
        CGlyphPoint::operator=(p);
        dx = dy = 0;
        runH = runV = marks = 0;
        return *this;
    }
    // Between CBmpPoint records everything is copied.
    CBmpPoint(const CBmpPoint&) = default;
    CBmpPoint& operator=(const CBmpPoint&) = default;

    int16_t dx = 0;       // step from the previous point of the boundary
    int16_t dy = 0;
    uint16_t runH = 0;    // length of the horizontal run ending at this point
    uint16_t runV = 0;    // length of the vertical run ending at this point
    uint16_t marks = 0;   // kBmpMark... bits
};
