// Contour paths, nesting, orientation and the direction fix.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "geometry/contourpath.h"
#include "geometry/cubictoquad.h"
#include "outlinetestutil.h"

using namespace geotest;

namespace {

// Sense of a contour by its signed area (shoelace over Qt's flattening), independent
// of the region code: clockwise in font units has a negative area.
bool IsClockwise(const Outline& o, int first, int last)
{
    return SignedArea2(o, first, last) < 0;
}

// The contour reversed, keeping its first point first.
Outline Reversed(const Outline& o, int first, int last)
{
    Outline r = {o[size_t(first)]};
    for (int k = last; k > first; --k) {
        CGlyphPoint p = o[size_t(k)];
        p.flags &= uint16_t(~kPointContourEnd);
        r.push_back(p);
    }
    r.back().flags |= kPointContourEnd;
    return r;
}

// Expects GetContourOrientation to be the sign of the contour's area as Qt flattens it,
// on the contour and on it reversed, where that area is clear of Qt's flattening;
// counts the answers.
void ExpectOrientationAsArea(const Outline& o, int first, int last, int counts[2])
{
    const double area2 = SignedArea2(o, first, last);
    if (std::abs(area2) < 50)
        return;
    const int expected = area2 < 0 ? kContourClockwise : kContourCounterClockwise;
    ASSERT_EQ(GetContourOrientation(o, first, last), expected) << "contour from point " << first;
    ++counts[expected - 1];
    const Outline r = Reversed(o, first, last);
    ASSERT_NE(GetContourOrientation(r, 0, int(r.size()) - 1), expected) << "reversed contour from point " << first;
}

} // namespace

TEST(ContourPath, PathOfLinesAndCurves)
{
    KvPath square;
    const Outline sq = Rect(0, 0, 10, 10);
    BuildContourPolyDraw(sq, 0, 3, square);
    EXPECT_EQ(square.types, (std::vector<uint8_t>{kPathMoveTo, kPathLineTo, kPathLineTo, kPathLineTo | kPathCloseFigure}));

    // Two off-curve points in a row: the implied point (15.5, 20) lies on a half unit;
    // only the emitted cubic points are rounded (half away from zero), the pen keeps it.
    // The last on-curve point follows the curve that ends at it, closing the figure.
    const Outline curve = Contour({{0, 0}, {10, 20}, {21, 20}, {30, 0}}, {1, 2});
    KvPath path;
    BuildContourPolyDraw(curve, 0, 3, path);
    const std::vector<KvPoint> expected = {{0, 0},   {7, 13},  {12, 20}, {16, 20},
                                           {19, 20}, {24, 13}, {30, 0},  {30, 0}};
    EXPECT_EQ(path.points, expected);
    EXPECT_EQ(path.types.back(), uint8_t(kPathLineTo | kPathCloseFigure));
    EXPECT_EQ(path.types[3], kPathBezierTo);

    // A contour ending with an off-curve point closes with a curve.
    const Outline closing = Contour({{0, 0}, {10, 0}, {10, 10}}, {2});
    KvPath c;
    BuildContourPolyDraw(closing, 0, 2, c);
    EXPECT_EQ(c.types.back(), uint8_t(kPathBezierTo | kPathCloseFigure));
    EXPECT_EQ(c.points.back(), (KvPoint{0, 0}));
}

TEST(ContourPath, OrientationFollowsTheSense)
{
    struct Case {
        const char* what;
        Outline contour;
        int orientation;
    };
    const Case cases[] = {
        {"clockwise square", Rect(0, 0, 100, 100), kContourClockwise},
        {"counter-clockwise square", Rect(0, 0, 100, 100, true), kContourCounterClockwise},
        {"two coincident points", Contour({{5, 5}, {5, 5}}), kContourClockwise},
        {"flat three points", Contour({{0, 0}, {50, 0}, {100, 0}}), kContourClockwise},
        {"clockwise curve", Contour({{0, 0}, {0, 100}, {100, 100}}, {1}), kContourClockwise},
        {"counter-clockwise curve", Contour({{0, 0}, {100, 0}, {100, 100}}, {1}), kContourCounterClockwise},
        // Crossing itself: the sense that encloses more area; none more, clockwise.
        {"figure eight", Contour({{0, 0}, {0, 100}, {100, 0}, {100, 100}}), kContourClockwise},
        {"figure eight, the larger loop counter-clockwise", Contour({{0, 0}, {0, 100}, {100, 0}, {300, 300}}),
         kContourCounterClockwise},
        {"clockwise square with a loop of two units", Contour({{0, 0}, {0, 100}, {52, 100}, {52, 102}, {50, 102}, {50, 99}, {100, 99}, {100, 0}}),
         kContourClockwise},
        {"counter-clockwise curves starting off the curve", Contour({{50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, {0, 2, 4}),
         kContourCounterClockwise},
        {"at the coordinate limits", Rect(-32768, -32768, 32767, 32767), kContourClockwise},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GetContourOrientation(c.contour, 0, int(c.contour.size()) - 1), c.orientation);
    }
}

TEST(ContourPath, OrientationIsTheSignOfTheAreaOnRealAndTangledContours)
{
    int counts[2] = {0, 0};
    // Every contour of the real-glyph fixtures, either way round.
    for (const char* file : {"ipag_outlines.txt", "ipaexm_outlines.txt", "ipag_regressions.txt", "wqy_regressions.txt"}) {
        for (const FixtureGlyph& g : LoadGlyphFixture(file)) {
            SCOPED_TRACE(testing::Message() << file << " " << g.code);
            for (const auto& [first, last] : Contours(g.points))
                ExpectOrientationAsArea(g.points, first, last, counts);
        }
    }
    EXPECT_GT(counts[0], 100);
    EXPECT_GT(counts[1], 50);
    counts[0] = counts[1] = 0;

    // Random contours crossing themselves many times, of on- and off-curve points, in
    // boxes small and large, near the coordinate limits too; some begin with an
    // off-curve point (the figure then goes on from the frame's corner) or lack the
    // start flag on their first point (the range still closes as a contour). Every one
    // is drawn, every kCaseSampleStep-th checked.
    uint32_t seed = 99;
    const auto next = [&seed](int32_t lo, int32_t hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + int32_t((seed >> 8) % uint32_t(hi - lo + 1));
    };
    struct Box {
        int32_t x0, y0, size;
    };
    const Box boxes[] = {{0, 0, 12}, {-500, 200, 1000}, {-32768, -32768, 300}, {32467, 32467, 300}, {-32768, 0, 65535}};
    for (const Box& b : boxes) {
        for (int round = 0; round < 60; ++round) {
            Outline o;
            const int n = next(1, 40);
            for (int i = 0; i < n; ++i) {
                const int x = b.x0 + next(0, b.size), y = b.y0 + next(0, b.size);
                o.push_back(next(0, 2) == 0 ? Off(x, y) : On(x, y));
            }
            if (next(0, 4) != 0)
                o.front().flags |= kPointContourStart;
            o.back().flags |= kPointContourEnd;
            if (round % int(testenv::kCaseSampleStep) != 0)
                continue;
            SCOPED_TRACE(testing::Message() << "box at " << b.x0 << "," << b.y0 << " round " << round);
            ExpectOrientationAsArea(o, 0, n - 1, counts);
        }
    }
    EXPECT_GT(counts[0] + counts[1], 150 / int(testenv::kCaseSampleStep));

    // One long contour that sweeps across the drawing and back ten thousand times (a
    // kCaseSampleStep-th of that under the sanitizer, still thousands of crossings in
    // every row), its cubics turned into quadratics as an import does, and a closed
    // loop of it.
    Outline spanning;
    int32_t x = 0;
    for (int i = 0; i < 10000 / int(testenv::kCaseSampleStep); ++i) {
        const int bulge = int(std::lround(300 + 200 * std::sin(i * 0.7)));
        const int32_t to = i % 2 == 0 ? 1000 : 0;
        const int32_t c1 = i % 2 == 0 ? 250 : 750, c2 = 1000 - c1;
        std::vector<CGlyphPoint> part;
        ConvertCubicToGlyphPoints(x, 500, c1, 500 - bulge, c2, 500 + bulge, to, 500, 0.8, part);
        spanning.insert(spanning.end(), spanning.empty() ? part.begin() : part.begin() + 1, part.end());
        x = to;
    }
    spanning.front().flags |= kPointContourStart;
    spanning.back().flags |= kPointContourEnd;
    ExpectOrientationAsArea(spanning, 0, int(spanning.size()) - 1, counts);
}

TEST(ContourPath, NestingParityAndPointsOnEdges)
{
    const Outline outline = Join({Rect(0, 0, 100, 100), Rect(10, 10, 90, 90), Rect(20, 20, 80, 80), Rect(200, 0, 300, 100)});
    EXPECT_EQ(GetContourNestingParity(outline, 0, 3), kNestingEven);
    EXPECT_EQ(GetContourNestingParity(outline, 4, 7), kNestingOdd);
    EXPECT_EQ(GetContourNestingParity(outline, 8, 11), kNestingEven);
    EXPECT_EQ(GetContourNestingParity(outline, 12, 15), kNestingEven);

    // A contour with points on any edge of its container, or sharing its corners, is
    // inside it: what counts is the area it encloses.
    const Outline inner[] = {
        Contour({{0, 10}, {0, 20}, {50, 20}, {50, 10}}),        // on the left edge
        Contour({{100, 10}, {100, 20}, {50, 20}, {50, 10}}),    // on the right edge
        Contour({{10, 100}, {20, 100}, {20, 50}, {10, 50}}),    // on the top edge
        Contour({{10, 0}, {20, 0}, {20, 50}, {10, 50}}),        // on the bottom edge
        Contour({{100, 100}, {100, 0}, {0, 0}, {0, 100}}),      // the same square again
        Contour({{100, 100}, {50, 0}, {0, 100}}),               // a vertex at each top corner
    };
    for (const Outline& c : inner)
        EXPECT_EQ(GetContourNestingParity(Join({Rect(0, 0, 100, 100), c}), 4, int(3 + c.size())), kNestingOdd)
            << "contour from " << c[0].x << "," << c[0].y;
    // Beside the container, touching it from outside: not inside.
    EXPECT_EQ(GetContourNestingParity(Join({Rect(0, 0, 100, 100), Rect(100, 0, 200, 100)}), 4, 7), kNestingEven);
    EXPECT_EQ(GetContourNestingParity(Join({Rect(0, 0, 100, 100), Rect(0, 100, 100, 200)}), 4, 7), kNestingEven);
    EXPECT_TRUE(CreateContourRegion(outline, 0, 3).Contains(0, 0));
    EXPECT_FALSE(CreateContourRegion(outline, 0, 3).Contains(100, 50));
    EXPECT_EQ(CreateContourRegion(outline, 0, 3).Area(), 100 * 100);
}

TEST(ContourPath, FixDirectionsTurnsOutersClockwiseAndHolesCounterClockwise)
{
    // Outer square counter-clockwise, inner square counter-clockwise: only the outer
    // one is reversed.
    Outline o = Join({Rect(0, 0, 100, 100, true), Rect(20, 20, 80, 80, true)});
    const Outline before = o;
    EXPECT_TRUE(FixContourDirections(o));
    ASSERT_EQ(o.size(), before.size());
    EXPECT_TRUE(IsClockwise(o, 0, 3));
    EXPECT_FALSE(IsClockwise(o, 4, 7));
    // The reversed contour keeps its first point first; its end flag moved to what was
    // its second point.
    EXPECT_EQ(o[0], before[0]);
    EXPECT_EQ(o[3].x, before[1].x);
    EXPECT_EQ(o[3].y, before[1].y);
    EXPECT_TRUE(o[3].IsContourEnd());
    EXPECT_FALSE(o[1].IsContourEnd());
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(o[size_t(i)], before[size_t(i)]);
    // A second call finds nothing to do.
    const Outline fixed = o;
    EXPECT_FALSE(FixContourDirections(o));
    EXPECT_EQ(o, fixed);
}

TEST(ContourPath, FixDirectionsKeepsPointsOutsideCompleteContours)
{
    // A one-point contour (a marker), stray points between contours and an unfinished
    // contour at the end are all kept, in place and unchanged.
    const CGlyphPoint marker = On(500, 500, kPointContourStart | kPointContourEnd);
    const CGlyphPoint stray = On(600, 600);
    Outline o = Join({Rect(0, 0, 100, 100, true), {marker}, {stray}, Rect(200, 0, 300, 100),
                      {On(400, 0, kPointContourStart), On(400, 50), Off(450, 80)}});
    const Outline before = o;
    EXPECT_TRUE(FixContourDirections(o));
    ASSERT_EQ(o.size(), before.size());
    EXPECT_EQ(o[4], marker);
    EXPECT_EQ(o[5], stray);
    for (size_t i = 6; i < o.size(); ++i)
        EXPECT_EQ(o[i], before[i]) << i;
    EXPECT_TRUE(IsClockwise(o, 0, 3));
}

TEST(ContourPath, FixDirectionsOnRealGlyphs)
{
    // Reversing every contour of real glyphs and fixing them gives back the font's own
    // directions (the fonts follow the TrueType convention).
    for (const FixtureGlyph& g : LoadGlyphFixture("ipag_outlines.txt")) {
        SCOPED_TRACE(g.code);
        Outline reversed;
        for (const auto& [s, e] : Contours(g.points)) {
            reversed.push_back(g.points[size_t(s)]);
            for (int k = e; k > s; --k) {
                CGlyphPoint p = g.points[size_t(k)];
                p.flags &= uint16_t(~kPointContourEnd);
                reversed.push_back(p);
            }
            reversed.back().flags |= kPointContourEnd;
        }
        Outline fixed = reversed;
        EXPECT_TRUE(FixContourDirections(fixed));
        EXPECT_EQ(fixed, g.points);
        Outline same = g.points;
        EXPECT_FALSE(FixContourDirections(same));
    }
}

TEST(ContourPath, FixDirectionsOnManyContoursNestedAndSideBySide)
{
    // A frame around a field of squares, every third square with a hole, a long bar
    // across the field under the squares' row gaps, and squares touching on their
    // edges: each drawn the wrong way round. The fix must give every contour the sense
    // its depth asks, whichever contours the lookup compares it with.
    Outline o;
    struct Expected {
        int first, last;
        bool clockwise;
    };
    std::vector<Expected> expected;
    const auto add = [&](const Outline& c, bool clockwise) {
        expected.push_back({int(o.size()), int(o.size() + c.size()) - 1, clockwise});
        o.insert(o.end(), c.begin(), c.end());
    };
    add(Rect(-10, -10, 4010, 4010, true), true);
    for (int row = 0; row < 40; ++row) {
        for (int col = 0; col < 40; ++col) {
            const int x = col * 100, y = row * 100;
            add(Rect(x, y, x + 100, y + 90), false);   // neighbours share their left and right edges
            if ((row * 40 + col) % 3 == 0)
                add(Rect(x + 20, y + 20, x + 60, y + 60, true), true);
        }
    }
    add(Rect(0, 3991, 4000, 3999), false);   // in the frame, beside every square of the last row
    EXPECT_TRUE(FixContourDirections(o));
    for (const Expected& e : expected)
        ASSERT_EQ(IsClockwise(o, e.first, e.last), e.clockwise) << "contour from point " << e.first;
    EXPECT_FALSE(FixContourDirections(o));
}

namespace {

// Random polygons and curved contours over one another, crossing, nested and sharing
// edges: triangles and quadrilaterals (some crossing themselves) with corners on a
// coarse grid, so that points fall on other contours' edges and corners.
Outline RandomTangle(std::mt19937& random, int contours)
{
    std::uniform_int_distribution<int> grid(0, 12), near(-2, 2), corners(3, 5), coin(0, 3);
    Outline o;
    for (int c = 0; c < contours; ++c) {
        std::vector<std::pair<int, int>> pts;
        std::vector<size_t> off;
        const int n = corners(random);
        // Every other contour small, to lie inside larger ones.
        const bool small = c % 2 == 1;
        const int cx = grid(random), cy = grid(random);
        for (int k = 0; k < n; ++k) {
            if (small)
                pts.emplace_back((cx + near(random)) * 25, (cy + near(random)) * 25);
            else
                pts.emplace_back(grid(random) * 25, grid(random) * 25);
            if (k > 0 && coin(random) == 0)
                off.push_back(size_t(k));
        }
        const Outline contour = Contour(pts, off);
        o.insert(o.end(), contour.begin(), contour.end());
    }
    return o;
}

} // namespace

// Crossing, touching and nested contours: the repair keeps or reverses each contour as
// a whole, a second repair finds nothing to do, and the result does not depend on the
// senses the contours were given (the nesting asks only whether the others enclose a
// point, whichever way they run), except for contours whose area is none either way.
TEST(ContourPath, RepairOfTangledContoursIsSettledAndIndependentOfTheSensesGiven)
{
    std::mt19937 random(20240607);
    int reversedContours = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        const Outline o = RandomTangle(random, 2 + round % 12);
        const auto contours = Contours(o);
        Outline fixed = o;
        FixContourDirections(fixed);
        ASSERT_EQ(Contours(fixed), contours);
        Outline flipped = o;
        for (const auto& [s, e] : contours) {
            const Outline r = Reversed(o, s, e);
            std::copy(r.begin(), r.end(), flipped.begin() + s);
        }
        FixContourDirections(flipped);
        for (const auto& [s, e] : contours) {
            const Outline given(o.begin() + s, o.begin() + e + 1), got(fixed.begin() + s, fixed.begin() + e + 1);
            ASSERT_TRUE(got == given || got == Reversed(o, s, e)) << "contour from point " << s;
            reversedContours += got == given ? 0 : 1;
            const Outline r = Reversed(o, s, e);
            if (GetContourOrientation(o, s, e) == GetContourOrientation(r, 0, e - s))
                continue;   // no area either way
            ASSERT_EQ(got, Outline(flipped.begin() + s, flipped.begin() + e + 1)) << "contour from point " << s;
        }
        Outline again = fixed;
        EXPECT_FALSE(FixContourDirections(again));
        EXPECT_EQ(again, fixed);
    }
    EXPECT_GT(reversedContours, 50);
}

// A heap of contours deeper than the nesting is listed for: a hundred squares inside
// one another still alternate, and squares side by side in the middle of the heap
// count the squares around them, not each other.
TEST(ContourPath, DeepHeapsOfNestedContoursAlternate)
{
    Outline o;
    for (int k = 0; k < 100; ++k)
        o = Join({o, Rect(-2000 + 10 * k, -2000 + 10 * k, 2000 - 10 * k, 2000 - 10 * k, true)});
    const size_t nested = o.size();
    for (int k = 0; k < 5; ++k)
        o = Join({o, Rect(-900 + 300 * k, -100, -700 + 300 * k, 100, k % 2 == 0)});
    const Outline before = o;
    FixContourDirections(o);
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(IsClockwise(o, 4 * k, 4 * k + 3), k % 2 == 0) << "square " << k;
    for (const int k : {0, 63, 64, 65, 99})
        EXPECT_EQ(GetContourNestingParity(before, 4 * k, 4 * k + 3), k % 2 + 1) << "square " << k;
    for (int k = 0; k < 5; ++k) {
        const int first = int(nested) + 4 * k;
        EXPECT_TRUE(IsClockwise(o, first, first + 3)) << "small square " << k;
    }
    EXPECT_EQ(GetContourNestingParity(before, int(nested), int(nested) + 3), kNestingEven);
}

TEST(ContourPath, SortContourStartsBySizeThenDistance)
{
    const Outline o = Join({Rect(50, 50, 60, 60), Contour({{0, 0}, {0, 5}, {0, 10}, {5, 10}, {10, 10}, {10, 5}, {10, 0}, {5, 0}}),
                            Rect(1, 1, 9, 9)});
    std::vector<uint16_t> starts = {0, 4, 12};
    SortContourStarts(o, starts);
    EXPECT_EQ(starts, (std::vector<uint16_t>{12, 0, 4}));

    // Squared distances beyond 32 bits: (−32768)² twice is 2³¹.
    const Outline far = Join({Rect(-32768, -32768, -32760, -32760), Rect(32760, 32760, 32767, 32767)});
    std::vector<uint16_t> farStarts = {0, 4};
    SortContourStarts(far, farStarts);
    EXPECT_EQ(farStarts, (std::vector<uint16_t>{4, 0}));
    EXPECT_GT(CompareContourStarts(far, 0, 4), 0);
    EXPECT_EQ(CompareContourStarts(far, 4, 4), 0);
}
