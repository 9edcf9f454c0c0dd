#pragma once
// Double-precision points of the outline geometry. The geometry works on copies of
// the integer outline (CGlyphPoint) in doubles and converts its results back; these
// records carry the points and the bookkeeping of the operations that need it.
// Plain C++: no Qt.

#include <cstdint>

#include "geometry/glyphpoint.h"
#include "geometry/tolerances.h"

// Two doubles, x then y: the plain point record of the segment mathematics.
struct tagDBPOINT {
    double x;
    double y;
};

// Two record indices, from and to: one step of a walk over a crossing list.
struct tagINDEXPAIR {
    int32_t from;
    int32_t to;
};

inline bool operator==(const tagINDEXPAIR& a, const tagINDEXPAIR& b)
{
    return a.from == b.from && a.to == b.to;
}

class CDBPoint {
public:
    CDBPoint() = default;   // the origin; callers set the coordinates they need
    CDBPoint(double px, double py) : x(px), y(py) {}
    CDBPoint(const tagDBPOINT& p) : x(p.x), y(p.y) {}   // NOLINT: a plain pair converts freely
    CDBPoint(const CDBPoint&) = default;
    CDBPoint& operator=(const CDBPoint&) = default;
    virtual ~CDBPoint() = default;

    tagDBPOINT ToPlain() const { return {x, y}; }

    // Equal when both coordinates differ by less than kSamePointFontUnits.
    bool operator==(const CDBPoint& o) const { return SamePoint(x, y, o.x, o.y); }
    bool operator!=(const CDBPoint& o) const { return !(*this == o); }
    bool operator==(const tagDBPOINT& o) const { return *this == CDBPoint(o); }
    bool operator!=(const tagDBPOINT& o) const { return !(*this == o); }

    double x = 0.0;
    double y = 0.0;
};

// A CGlyphPoint in doubles: position in font units and the CGlyphPoint flags.
class CDBGlyphPoint {
public:
    CDBGlyphPoint() = default;
    CDBGlyphPoint(double px, double py, uint16_t pflags) : x(px), y(py), flags(pflags) {}
    CDBGlyphPoint(const CGlyphPoint& p) : x(double(p.x)), y(double(p.y)), flags(p.flags) {}   // NOLINT
    CDBGlyphPoint(const CDBGlyphPoint&) = default;
    CDBGlyphPoint& operator=(const CDBGlyphPoint&) = default;
    virtual ~CDBGlyphPoint() = default;

    bool IsOnCurve() const { return flags & kPointOnCurve; }
    bool IsContourStart() const { return flags & kPointContourStart; }
    bool IsContourEnd() const { return flags & kPointContourEnd; }
    CDBPoint Point() const { return {x, y}; }
    tagDBPOINT ToPlain() const { return {x, y}; }

    double x = 0.0;
    double y = 0.0;
    uint16_t flags = 0;
};

// A point of the lasso cut's work lists: a CDBGlyphPoint with the cut's bookkeeping.
// Built from a plain point (either kind) or assigned one, the extra fields take their
// defaults; between records of this type everything is copied.
class CDBGlyphPointExt : public CDBGlyphPoint {
public:
    CDBGlyphPointExt() = default;
    CDBGlyphPointExt(double px, double py, uint16_t pflags) : CDBGlyphPoint(px, py, pflags) {}
    CDBGlyphPointExt(const CDBGlyphPoint& p) : CDBGlyphPoint(p) {}   // NOLINT: extra fields reset
    CDBGlyphPointExt(const CGlyphPoint& p) : CDBGlyphPoint(p) {}     // NOLINT: extra fields reset
    CDBGlyphPointExt(const CDBGlyphPointExt&) = default;
    CDBGlyphPointExt& operator=(const CDBGlyphPointExt&) = default;
    CDBGlyphPointExt& operator=(const CDBGlyphPoint& p) { return *this = CDBGlyphPointExt(p); }
    CDBGlyphPointExt& operator=(const CGlyphPoint& p) { return *this = CDBGlyphPointExt(p); }

    uint8_t crossing = 0;     // 1: the record is a crossing of the outline with the lasso
    uint8_t onCurve = 0;      // 1: that crossing lies on a curve of the outline
    uint8_t visited = 0;      // set by the walk that collects the pieces
    int32_t serial = -1;      // the crossing's number, the same in both work lists
    int32_t link = -1;        // lasso segment crossed, later the same crossing in the other list
    int32_t sourceIndex = -1; // index of the point in the array it was made from
    int32_t sideClass = 0;    // side of the edge leaving this point: 1 inside, -1 outside, 0 undecided
    double parameter = 0.0;   // curve parameter t of a crossing on a curve
    double distance = 0.0;    // squared distance from the line's start of a crossing on a line
};

// Kind bits of a crossing-list record (CIntersectPoint::kind).
inline constexpr int32_t kCrossingRecord = 0x2;      // the record is a crossing, not an outline point
inline constexpr int32_t kCrossingOwnCurve = 0x4;    // its own element is a curve
inline constexpr int32_t kCrossingOtherCurve = 0x8;  // the other element is a curve
inline constexpr int32_t kRecordInheritsClass = 0x40; // no element of its own: takes a neighbour's class
inline constexpr int32_t kRecordUsed = 0x80;          // taken by the rejoining walk
inline constexpr int32_t kRecordTried = 0x100;        // tried as a rejoining start

// One record of the crossing list of overlap removal: a point of the outline or a
// crossing of two of its elements. Built from a plain CDBGlyphPoint (or assigned one),
// the extra fields take their defaults; between records of this type everything is copied.
class CIntersectPoint : public CDBGlyphPoint {
public:
    CIntersectPoint() = default;
    CIntersectPoint(double px, double py, uint16_t pflags) : CDBGlyphPoint(px, py, pflags) {}
    CIntersectPoint(const CDBGlyphPoint& p) : CDBGlyphPoint(p) {}   // NOLINT: extra fields reset
    CIntersectPoint(const CIntersectPoint&) = default;
    CIntersectPoint& operator=(const CIntersectPoint&) = default;
    CIntersectPoint& operator=(const CDBGlyphPoint& p) { return *this = CIntersectPoint(p); }

    bool IsCrossing() const { return kind & kCrossingRecord; }

    // For a point record, its index in the outline it was built from; -1 otherwise.
    int32_t sourceIndex = -1;
    // While the list is built: index, in the outline, of the end point of the other
    // element; once partners are linked: index in the list of the partner record.
    int32_t partnerIndex = -1;
    double distanceKey = 0.0;  // squared distance ordering crossings along a segment
    int32_t serial = 0;        // a crossing and its partner share one serial number
    int32_t sideClass = 0;     // 0 no side filled, 1 right only, 2 left only, 3 both
    double ownParam = 0.0;     // parameter on its own element when that is a curve
    double otherParam = 0.0;   // parameter on the other element when that is a curve
    int32_t kind = 0;          // kCrossing... and kRecord... bits
};
