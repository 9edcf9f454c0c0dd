#pragma once
// Filled regions of the outline geometry: a set of unit cells of the integer grid
// (one cell per font unit), made by filling a drawing path with the non-zero winding
// or the alternate (even-odd) rule, tested for points and combined with other regions.
//
// Cell (x, y) is the unit square from (x, y) to (x + 1, y + 1); it belongs to the
// filled area when its centre (x + 0.5, y + 0.5) does. A centre lying exactly on an
// edge counts as lying just right of it (towards greater x), so a rectangle from
// (l, t) to (r, b) covers the cells l..r−1 and t..b−1: its low edges are in, its high
// edges out, as with the rectangles and polygons of the editor's drawing layer.
// Curves are flattened at 1/16 unit and all edge arithmetic is exact in integers,
// so the same path always gives the same cells. Plain C++: no display involved.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

struct KvPoint {
    int32_t x;
    int32_t y;
    friend bool operator==(const KvPoint&, const KvPoint&) = default;
};

enum class KvFillRule {
    Alternate,   // even-odd
    Winding,     // non-zero
};

// Point types of a drawing path, combinable with kPathCloseFigure.
inline constexpr uint8_t kPathCloseFigure = 0x01;
inline constexpr uint8_t kPathLineTo = 0x02;
inline constexpr uint8_t kPathBezierTo = 0x04;   // three points in a row: two controls and the end
inline constexpr uint8_t kPathMoveTo = 0x06;

// A drawing path as two parallel arrays: integer points and their types. A figure
// that does not begin with a move starts at the pen position (the end of the previous
// figure, or the origin); every figure is closed when the path is filled.
struct KvPath {
    std::vector<KvPoint> points;
    std::vector<uint8_t> types;

    void MoveTo(int32_t x, int32_t y) { Add({x, y}, kPathMoveTo); }
    void LineTo(int32_t x, int32_t y) { Add({x, y}, kPathLineTo); }
    void BezierTo(KvPoint c1, KvPoint c2, KvPoint end)
    {
        Add(c1, kPathBezierTo);
        Add(c2, kPathBezierTo);
        Add(end, kPathBezierTo);
    }
    // Marks the last point as closing its figure.
    void CloseFigure()
    {
        if (!types.empty())
            types.back() |= kPathCloseFigure;
    }
    void Add(KvPoint p, uint8_t type)
    {
        points.push_back(p);
        types.push_back(type);
    }
    // A closed polygon through the points.
    static KvPath Polygon(const std::vector<KvPoint>& vertices);
};

class KvRegion {
public:
    KvRegion() = default;   // empty

    // The cells x0..x1−1 by y0..y1−1 (corners in any order); empty when a side is 0.
    static KvRegion FromRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // The filled area of a path. With rowsFrom < rowsTo only the rows rowsFrom..rowsTo−1
    // are filled (the rest of the region is left empty): callers that compare two
    // regions only where one path differs from the other save the remaining rows.
    static KvRegion FromPath(const KvPath& path, KvFillRule rule, int32_t rowsFrom = 0,
                             int32_t rowsTo = 0);
    static KvRegion FromPolygon(const std::vector<KvPoint>& vertices, KvFillRule rule)
    {
        return FromPath(KvPath::Polygon(vertices), rule);
    }

    bool IsEmpty() const { return m_bands.empty(); }
    bool Contains(int32_t x, int32_t y) const;
    // Smallest box holding every cell, as half-open bounds; all zero when empty.
    void Bounds(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;
    // Number of cells.
    int64_t Area() const;

    KvRegion Intersected(const KvRegion& other) const;
    KvRegion United(const KvRegion& other) const;
    KvRegion Subtracted(const KvRegion& other) const;
    KvRegion Xored(const KvRegion& other) const;
    KvRegion Translated(int32_t dx, int32_t dy) const;
    // The cells whose neighbours up to `cells` away, across and along, are all in the
    // region too (erosion by a square).
    KvRegion Shrunk(int32_t cells) const;

    friend bool operator==(const KvRegion& a, const KvRegion& b) { return a.m_bands == b.m_bands; }

private:
    // Rows top..bottom−1 that share one set of cell runs, each run [x0, x1) as a pair
    // of numbers in ascending order. Bands are ascending, never empty, and two
    // neighbouring bands never share both a border and their runs.
    struct Band {
        int32_t top;
        int32_t bottom;
        std::vector<int32_t> runs;
        friend bool operator==(const Band&, const Band&) = default;
    };
    enum class Op { And, Or, AndNot, Xor };
    static KvRegion Combine(const KvRegion& a, const KvRegion& b, Op op);
    void AppendBand(int32_t top, int32_t bottom, std::vector<int32_t>&& runs);

    std::vector<Band> m_bands;
};

// Whether cell (x, y) lies in the filled area of the path: the same answer as
// KvRegion::FromPath(path, rule).Contains(x, y), without filling the other rows.
bool PathContainsCell(const KvPath& path, KvFillRule rule, int32_t x, int32_t y);

// Hands the cells of the path's rows rowsFrom..rowsTo−1 (every row when rowsFrom ≥
// rowsTo) whose winding number is not zero to visit, as runs [x0, x1) of one row and
// one winding number (positive where the path runs up the run's left side), rows
// upwards and runs left to right; stops at the first run for which visit returns true
// and returns true then. A figure that does not begin with a move starts at `pen`.
// The winding numbers of FromPath, for callers that need more than filled or not.
bool FindPathWinding(const KvPath& path, KvPoint pen, int32_t rowsFrom, int32_t rowsTo,
                     const std::function<bool(int32_t row, int32_t x0, int32_t x1, int winding)>& visit);

// Where an edge of one of several paths crosses the centre line of a row.
struct KvPathCrossing {
    int32_t column;   // the first cell whose centre lies at or right of the crossing
    int32_t dir;      // +1 where the path runs upwards, −1 where it runs downwards
    uint32_t path;    // the path's index
};

// Walks the rows of several paths together, upwards: hands each row that an edge
// crosses to visit with the crossings of all the paths, in ascending columns (equal
// columns in no particular order). A path's winding number at cell (x, row) is the sum
// of its crossings' directions at columns up to x: the winding numbers of FromPath,
// for each path apart, in one pass over the rows instead of one per path. A figure
// that does not begin with a move starts at the origin. Stops when visit returns
// true, and returns true then.
bool SweepPathCrossings(std::span<const KvPath> paths,
                        const std::function<bool(int32_t row, const std::vector<KvPathCrossing>& crossings)>& visit);
