// Contour operations: limits, extreme points, rotation, removal of small and duplicate
// contours and points, the exact bounding box and the preparation for interpolation.

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/contourops.h"
#include "platform/exceptions.h"
#include "glyfoutlines.h"
#include "glyphfixture.h"
#include "pointlists.h"
#include "testenv.h"

namespace {

using Outline = std::vector<CGlyphPoint>;
using glyfoutline::Join;

CGlyphPoint On(int x, int y, uint16_t extra = 0)
{
    return CGlyphPoint(int16_t(x), int16_t(y), uint16_t(kPointOnCurve | extra));
}
CGlyphPoint Off(int x, int y, uint16_t extra = 0)
{
    return CGlyphPoint(int16_t(x), int16_t(y), extra);
}

// A closed contour: start flag on the first point, end flag on the last.
Outline Closed(Outline pts)
{
    pts.front().flags |= kPointContourStart;
    pts.back().flags |= kPointContourEnd;
    return pts;
}

// A square's corners as control points after one on-curve start: a rounded blob.
Outline OffCurveSquare(int cx, int cy, int r)
{
    return Closed({On(cx - r, cy - r), Off(cx - r, cy + r), Off(cx + r, cy + r), Off(cx + r, cy - r)});
}

struct Sampled {
    double minX, maxX, minY, maxY;
};

// The outline's extent by sampling its TrueType curves densely, written here from the
// format's rules.
Sampled SampleOutline(const Outline& o)
{
    Sampled s{1e300, -1e300, 1e300, -1e300};
    auto add = [&](double x, double y) {
        s.minX = std::min(s.minX, x);
        s.maxX = std::max(s.maxX, x);
        s.minY = std::min(s.minY, y);
        s.maxY = std::max(s.maxY, y);
    };
    size_t first = 0;
    for (size_t last = 0; last < o.size(); ++last) {
        if (!o[last].IsContourEnd())
            continue;
        const size_t n = last - first + 1;
        auto at = [&](size_t k) -> const CGlyphPoint& { return o[first + k % n]; };
        for (size_t k = 0; k < n; ++k) {
            const CGlyphPoint& p = at(k);
            if (p.IsOnCurve()) {
                add(p.x, p.y);
                continue;
            }
            const CGlyphPoint& a = at(k + n - 1);
            const CGlyphPoint& b = at(k + 1);
            const double sx = a.IsOnCurve() ? a.x : (a.x + p.x) / 2.0, sy = a.IsOnCurve() ? a.y : (a.y + p.y) / 2.0;
            const double ex = b.IsOnCurve() ? b.x : (b.x + p.x) / 2.0, ey = b.IsOnCurve() ? b.y : (b.y + p.y) / 2.0;
            for (int j = 0; j <= 4000; ++j) {
                const double t = j / 4000.0, u = 1 - t;
                add(u * u * sx + 2 * u * t * p.x + t * t * ex, u * u * sy + 2 * u * t * p.y + t * t * ey);
            }
        }
        first = last + 1;
    }
    return s;
}

// Glyph outlines of a real TrueType font, as tools/dump_glyph_outlines.py wrote them.
std::vector<FixtureGlyph> LoadGlyphs()
{
    return ReadGlyphFixture((testenv::SourceDir() + QStringLiteral("/tests/geometry/data/ipag_outlines.txt")).toStdString());
}

int CountContours(const Outline& o)
{
    return int(std::count_if(o.begin(), o.end(), [](const CGlyphPoint& p) { return p.IsContourEnd(); }));
}

// Every contour starts with a start flag, ends with an end flag, and has no other.
void ExpectContourFlags(const Outline& o)
{
    bool inside = false;
    for (size_t i = 0; i < o.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(o[i].IsContourStart(), !inside);
        inside = !o[i].IsContourEnd();
    }
    EXPECT_FALSE(inside);
}

} // namespace

TEST(ContourOps, ContourLimits)
{
    const Outline o = Join({Closed({On(0, 0), On(0, 10), On(10, 0)}), Closed({On(5, 5), On(5, 6), On(6, 5)})});
    EXPECT_EQ(FindContourEnd(o, 0), 2);
    EXPECT_EQ(FindContourEnd(o, 2), 2);
    EXPECT_EQ(FindContourEnd(o, 3), 5);
    EXPECT_EQ(FindContourEnd(o, 6), -1);
    EXPECT_EQ(FindContourEnd(o, 100), -1);
    EXPECT_EQ(FindContourStart(o, 5), 3);
    EXPECT_EQ(FindContourStart(o, 2), 0);
    EXPECT_EQ(FindLastContourStart(o), 3);
    const Outline noStart = {On(0, 0), On(1, 1)};
    EXPECT_EQ(FindContourStart(noStart, 1), 0);
    EXPECT_EQ(FindContourStart(noStart, -1), 0);
    EXPECT_EQ(FindLastContourStart(Outline{}), 0);
}

TEST(ContourOps, DeleteDuplicateOnCurvePoints)
{
    struct Case {
        const char* what;
        Outline in;
        bool removed;
        Outline out;
    };
    const Case cases[] = {
        {"nothing repeated", Closed({On(0, 0), On(0, 10), On(10, 10), On(10, 0)}), false,
         Closed({On(0, 0), On(0, 10), On(10, 10), On(10, 0)})},
        {"a repeated on-curve point", Closed({On(0, 0), On(0, 10), On(0, 10), On(10, 10), On(10, 0)}), true,
         Closed({On(0, 0), On(0, 10), On(10, 10), On(10, 0)})},
        {"a closing point on the start", Closed({On(0, 0), On(0, 10), On(10, 10), On(10, 0), On(0, 0)}), true,
         Closed({On(0, 0), On(0, 10), On(10, 10), On(10, 0)})},
        {"a repeated end point hands on the end flag",
         Closed({On(0, 0), On(0, 10), On(10, 10), On(10, 0), On(10, 0)}), true,
         Closed({On(0, 0), On(0, 10), On(10, 10), On(10, 0)})},
        {"off-curve points between equal on-curve points keep both",
         Closed({On(0, 0), On(0, 10), Off(5, 20), On(0, 10), On(10, 0)}), false,
         Closed({On(0, 0), On(0, 10), Off(5, 20), On(0, 10), On(10, 0)})},
        {"three equal points in a row", Closed({On(0, 0), On(5, 5), On(5, 5), On(5, 5), On(9, 0), On(9, -9)}), true,
         Closed({On(0, 0), On(5, 5), On(9, 0), On(9, -9)})},
        {"fewer than three points left: the contour goes",
         Closed({On(0, 0), On(3, 3), On(3, 3), On(0, 0)}), true, {}},
        {"a two-point contour goes even without duplicates", Closed({On(0, 0), On(3, 3)}), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outline other = Closed({On(100, 100), On(100, 200), On(200, 100)});
        Outline o = Join({other, c.in, other});
        EXPECT_EQ(DeleteDuplicateOnCurvePoints(o, 3, 3 + int(c.in.size()) - 1), c.removed);
        EXPECT_EQ(o, Join({other, c.out, other}));
    }
    Outline o = Closed({On(0, 0), On(0, 10), On(10, 0)});
    EXPECT_THROW(DeleteDuplicateOnCurvePoints(o, 0, 3), InvalidArgumentException);
    EXPECT_THROW(DeleteDuplicateOnCurvePoints(o, -1, 2), InvalidArgumentException);
}

TEST(ContourOps, AddOnCurvePointAtParameterSplitsTheCurve)
{
    // (0,0) on, (100,100) off, (200,0) on: the middle of the curve is (100, 50).
    Outline o = Closed({On(0, 0), Off(100, 100), On(200, 0), On(100, -100)});
    ASSERT_TRUE(AddOnCurvePointAtParameter(o, 1, 0.5));
    EXPECT_EQ(o, Closed({On(0, 0), Off(50, 50), On(100, 50), Off(150, 50), On(200, 0), On(100, -100)}));

    // Implied neighbours become real points first; the end flag moves to the last new
    // point of the contour.
    Outline chain = Closed({On(0, 0), Off(0, 100), Off(100, 100), Off(200, 100)});
    ASSERT_TRUE(AddOnCurvePointAtParameter(chain, 2, 0.5));
    // S = (50,100), E = (150,100): the curve is flat, split at its middle (100,100).
    EXPECT_EQ(chain, Closed({On(0, 0), Off(0, 100), On(50, 100), Off(75, 100), On(100, 100), Off(125, 100),
                             On(150, 100), Off(200, 100)}));

    // The control point of the closing curve (its end is the contour start).
    Outline closing = Closed({On(0, 0), On(100, 0), Off(100, 100)});
    ASSERT_TRUE(AddOnCurvePointAtParameter(closing, 2, 0.5));
    EXPECT_EQ(closing, Closed({On(0, 0), On(100, 0), Off(100, 50), On(75, 50), Off(50, 50)}));
    ExpectContourFlags(closing);
}

TEST(ContourOps, AddOnCurvePointAtParameterLeavesOutHalvesOnTheirEnds)
{
    // Near the start the first half's control point (0.008, 0.4) rounds onto the start:
    // only the new on-curve point (0, 1) and the second control point are inserted.
    Outline o = Closed({On(0, 0), Off(2, 100), On(200, 0), On(100, -100)});
    ASSERT_TRUE(AddOnCurvePointAtParameter(o, 1, 0.004));
    EXPECT_EQ(o, Closed({On(0, 0), On(0, 1), Off(3, 100), On(200, 0), On(100, -100)}));
    // So close to the start that the new point itself rounds onto it: the duplicate is
    // removed again and the contour keeps its shape.
    Outline same = Closed({On(0, 0), Off(100, 100), On(200, 0), On(100, -100)});
    ASSERT_TRUE(AddOnCurvePointAtParameter(same, 1, 0.001));
    EXPECT_EQ(same, Closed({On(0, 0), Off(100, 100), On(200, 0), On(100, -100)}));
}

TEST(ContourOps, AddOnCurvePointAtParameterRefusals)
{
    Outline o = Closed({On(0, 0), Off(100, 100), On(200, 0)});
    EXPECT_THROW(AddOnCurvePointAtParameter(o, 3, 0.5), InvalidArgumentException);
    EXPECT_THROW(AddOnCurvePointAtParameter(o, -1, 0.5), InvalidArgumentException);
    EXPECT_FALSE(AddOnCurvePointAtParameter(o, 0, 0.5));   // on-curve
    // The last point of an open contour has no next point.
    Outline open = {On(0, 0, kPointContourStart), Off(100, 100)};
    EXPECT_FALSE(AddOnCurvePointAtParameter(open, 1, 0.5));
    // The first point of an array that starts no contour has no previous point.
    Outline headless = {Off(0, 0), On(100, 100, kPointContourEnd)};
    EXPECT_THROW(AddOnCurvePointAtParameter(headless, 0, 0.5), InvalidArgumentException);
    // An off-curve contour start is not split.
    Outline offStart = Closed({Off(0, 0), On(100, 100), On(200, 0)});
    EXPECT_FALSE(AddOnCurvePointAtParameter(offStart, 0, 0.5));
    EXPECT_EQ(offStart, Closed({Off(0, 0), On(100, 100), On(200, 0)}));
}

TEST(ContourOps, ContourExtremePointsOfACircle)
{
    // A circle drawn through four on-curve points at 45 degrees: its left, right, top
    // and bottom extremes lie on curves.
    const Outline diamond = Closed({On(-71, 71), Off(0, 141), On(71, 71), Off(141, 0), On(71, -71), Off(0, -141),
                                    On(-71, -71), Off(-141, 0)});
    struct Case {
        const char* what;
        bool (*add)(Outline&, int);
        CGlyphPoint expected;
    };
    const Case cases[] = {
        {"left", AddLeftExtremePoint, On(-106, 0)},
        {"right", AddRightExtremePoint, On(106, 0)},
        {"top", AddTopExtremePoint, On(0, 106)},
        {"bottom", AddBottomExtremePoint, On(0, -106)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outline o = diamond;
        ASSERT_TRUE(c.add(o, 3));
        EXPECT_EQ(o.size(), diamond.size() + 2);
        EXPECT_NE(std::find(o.begin(), o.end(), c.expected), o.end());
        ExpectContourFlags(o);
        // Now the extreme is on-curve: nothing more to insert.
        EXPECT_FALSE(c.add(o, 0));
    }
    // Equal extremes: a later on-curve point replaces an off-curve one found first, so
    // nothing is inserted; with only the off-curve point the curve gets its point.
    Outline tie = Closed({On(10, 0), Off(-20, 50), On(10, 100), On(-20, 150), On(50, 150)});
    EXPECT_FALSE(AddLeftExtremePoint(tie, 0));
    Outline noTie = Closed({On(10, 0), Off(-20, 50), On(10, 100), On(-10, 150), On(50, 150)});
    EXPECT_TRUE(AddLeftExtremePoint(noTie, 0));
    EXPECT_EQ(noTie[2], On(-5, 50));
    // The leftmost point of a square is on-curve: nothing happens.
    Outline square = Closed({On(0, 0), On(0, 10), On(10, 10), On(10, 0)});
    EXPECT_FALSE(AddLeftExtremePoint(square, 2));
    EXPECT_FALSE(AddLeftExtremePoint(square, 7));
}

TEST(ContourOps, ExtremePointsOfRealGlyphsMatchTheirCurves)
{
    // The font's glyphs already carry their extreme points; turned by 30 degrees,
    // their extremes fall on curves.
    const std::vector<FixtureGlyph> glyphs = LoadGlyphs();
    ASSERT_FALSE(glyphs.empty());
    int inserted = 0;
    for (const FixtureGlyph& g : glyphs) {
        SCOPED_TRACE(g.code);
        Outline o = g.points;
        const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
        for (CGlyphPoint& p : o) {
            const double x = p.x, y = p.y;
            p.x = int16_t(std::lround(x * c - y * s));
            p.y = int16_t(std::lround(x * s + y * c));
        }
        const Sampled before = SampleOutline(o);
        const int contours = CountContours(o);
        // Every contour's four extremes, repeated until nothing more is added.
        for (bool again = true; again;) {
            again = false;
            for (int start = 0; start < int(o.size());) {
                for (bool (*add)(Outline&, int) :
                     {AddLeftExtremePoint, AddRightExtremePoint, AddTopExtremePoint, AddBottomExtremePoint}) {
                    if (add(o, start)) {
                        again = true;
                        ++inserted;
                    }
                }
                const int end = FindContourEnd(o, start);
                ASSERT_GE(end, start);
                start = end + 1;
            }
        }
        EXPECT_FALSE(AddGlyphTopExtremePoint(o));
        ExpectContourFlags(o);
        EXPECT_EQ(CountContours(o), contours);
        // The curves keep their extent (up to the rounding of the new points), and each
        // contour's extremes now sit on on-curve points.
        const Sampled after = SampleOutline(o);
        EXPECT_NEAR(after.minX, before.minX, 1.0);
        EXPECT_NEAR(after.maxX, before.maxX, 1.0);
        EXPECT_NEAR(after.minY, before.minY, 1.0);
        EXPECT_NEAR(after.maxY, before.maxY, 1.0);
        for (int start = 0; start < int(o.size()); start = FindContourEnd(o, start) + 1) {
            const int end = FindContourEnd(o, start);
            const Outline contour(o.begin() + start, o.begin() + end + 1);
            const Sampled curve = SampleOutline(contour);
            const pointlists::OnCurveBox box = pointlists::BoxOfOnCurvePoints(contour);
            EXPECT_NEAR(box.minX, curve.minX, 1.0);
            EXPECT_NEAR(box.maxX, curve.maxX, 1.0);
            EXPECT_NEAR(box.minY, curve.minY, 1.0);
            EXPECT_NEAR(box.maxY, curve.maxY, 1.0);
        }
    }
    EXPECT_GT(inserted, 20);
}

TEST(ContourOps, GlyphTopExtremePoint)
{
    // The topmost point of the outline is the control point of the second contour.
    Outline o = Join({Closed({On(0, 0), On(0, 100), On(100, 0)}),
                      Closed({On(200, 0), Off(250, 300), On(300, 0)})});
    ASSERT_TRUE(AddGlyphTopExtremePoint(o));
    EXPECT_EQ(o, Join({Closed({On(0, 0), On(0, 100), On(100, 0)}),
                       Closed({On(200, 0), Off(225, 150), On(250, 150), Off(275, 150), On(300, 0)})}));
    EXPECT_FALSE(AddGlyphTopExtremePoint(o));
    Outline empty;
    EXPECT_FALSE(AddGlyphTopExtremePoint(empty));
}

TEST(ContourOps, ExtremePointNearAClick)
{
    // Curve (0,0) (100,100) (200,0): its top at t = 0.5 is (100, 50).
    Outline o = Closed({On(0, 0), Off(100, 100), On(200, 0), On(100, -100)});
    ASSERT_TRUE(AddExtremePointsNearClick(o, 100, 60, 1));
    EXPECT_EQ(o, Closed({On(0, 0), Off(50, 50), On(100, 50), Off(150, 50), On(200, 0), On(100, -100)}));

    // The run from (0,0) to (300,0) holds two control points: the one nearer the click
    // is taken, and the extremum of its curve inserted.
    const Outline two = Closed({On(0, 0), Off(-50, 200), Off(350, 200), On(300, 0)});
    Outline right = two;
    ASSERT_TRUE(AddExtremePointsNearClick(right, 340, 150, 1));
    EXPECT_EQ(right, Closed({On(0, 0), Off(-50, 200), On(150, 200), Off(310, 200), On(310, 72), Off(310, 40),
                             On(300, 0)}));
    Outline left = two;
    ASSERT_TRUE(AddExtremePointsNearClick(left, -40, 150, 2));
    EXPECT_EQ(left, Closed({On(0, 0), Off(-10, 40), On(-10, 72), Off(-10, 200), On(150, 200), Off(350, 200),
                            On(300, 0)}));
    // Candidates level with the run's ends do not count: a curve whose extremes are its
    // ends gets nothing.
    Outline flatTop = Closed({On(0, 0), Off(0, 200), Off(300, 200), On(300, 0)});
    EXPECT_FALSE(AddExtremePointsNearClick(flatTop, 290, 150, 2));

    // A run that reaches the contour end wraps to the start point; the end flag moves
    // to the last new point.
    Outline closing = Closed({On(0, 0), On(200, 0), Off(100, 200)});
    ASSERT_TRUE(AddExtremePointsNearClick(closing, 100, 120, 2));
    EXPECT_EQ(closing, Closed({On(0, 0), On(200, 0), Off(150, 100), On(100, 100), Off(50, 100)}));

    // An open contour whose on-curve start is followed by off-curve points only: the
    // run has no end, nothing is inserted.
    Outline open = {On(0, 0, kPointContourStart), Off(100, 100), Off(200, 100)};
    EXPECT_FALSE(AddExtremePointsNearClick(open, 100, 100, 1));
    EXPECT_EQ(open.size(), 3u);
    // A hit on an on-curve contour end: the run starts on an end, nothing is done.
    Outline tri = Closed({On(0, 0), On(0, 100), On(100, 0)});
    EXPECT_FALSE(AddExtremePointsNearClick(tri, 50, 0, 2));
    EXPECT_FALSE(AddExtremePointsNearClick(tri, 50, 0, 5));
}

TEST(ContourOps, RotatingContourStarts)
{
    Outline o = Join({Closed({On(0, 0), On(0, 10), On(10, 10)}),
                      Closed({On(100, 0), Off(100, 50), On(150, 50), Off(200, 50), On(200, 0)})});
    EXPECT_EQ(StartContourAtOnCurvePoint(o, 3), 6);
    EXPECT_EQ(o, Join({Closed({On(0, 0), On(0, 10), On(10, 10)}),
                       Closed({On(150, 50), Off(200, 50), On(200, 0), On(100, 0), Off(100, 50)})}));
    EXPECT_EQ(StartContourAtOnCurvePoint(o, 4), 4);   // not a start
    Outline lone = Closed({On(0, 0), Off(5, 5), Off(10, 0)});
    EXPECT_EQ(StartContourAtOnCurvePoint(lone, 0), 0);   // no other on-curve point
    EXPECT_EQ(lone, Closed({On(0, 0), Off(5, 5), Off(10, 0)}));

    const uint16_t sel = kPointSelected;
    Outline selected = Join({Closed({On(0, 0, sel), On(0, 10, sel), On(10, 10), On(10, 0)}),
                             Closed({On(50, 50), On(50, 60, sel), On(60, 60)})});
    EXPECT_TRUE(MoveSelectedContourStarts(selected));
    EXPECT_EQ(selected, Join({Closed({On(10, 10), On(10, 0), On(0, 0, sel), On(0, 10, sel)}),
                              Closed({On(50, 50), On(50, 60, sel), On(60, 60)})}));
    EXPECT_FALSE(MoveSelectedContourStarts(selected));
}

TEST(ContourOps, RemovingTinyAndSmallContours)
{
    const Outline square = Closed({On(0, 0), On(0, 100), On(100, 100), On(100, 0)});
    const Outline pair = Closed({On(5, 5), On(6, 6)});
    const Outline flat = Closed({On(0, 0), On(50, 0), On(100, 0)});   // collinear: no area
    const Outline small = Closed({On(0, 0), On(0, 3), On(3, 3), On(3, 0)});   // area 9

    const Outline single = {On(7, 7, kPointContourStart | kPointContourEnd)};
    Outline tiny = Join({pair, square, single, pair});
    EXPECT_TRUE(RemoveTinyContours(tiny));
    EXPECT_EQ(tiny, Join({square, single}));
    tiny = square;
    EXPECT_FALSE(RemoveTinyContours(tiny));

    EXPECT_DOUBLE_EQ(ContourPolygonArea(square, 0, 3), 10000.0);
    EXPECT_DOUBLE_EQ(ContourPolygonArea(small, 0, 3), 9.0);
    EXPECT_DOUBLE_EQ(ContourPolygonArea(flat, 0, 2), 0.0);
    EXPECT_THROW(ContourPolygonArea(square, 0, 4), InvalidArgumentException);

    Outline zero = Join({flat, square, small});
    EXPECT_TRUE(RemoveShortContours(zero, 0));
    EXPECT_EQ(zero, Join({square, small}));
    Outline nine = Join({flat, square, small});
    EXPECT_TRUE(RemoveShortContours(nine, 9));
    EXPECT_EQ(nine, square);
    EXPECT_FALSE(RemoveShortContours(nine, 9));

    std::vector<CBmpPoint> bmp;
    for (const CGlyphPoint& p : Join({small, square, flat}))
        bmp.emplace_back(p);
    bmp[0].marks = kBmpMarkStraightBreak;
    EXPECT_DOUBLE_EQ(ContourPolygonAreaBmp(bmp, 4, 7), 10000.0);
    EXPECT_TRUE(RemoveShortContoursBmp(bmp, 9));
    ASSERT_EQ(bmp.size(), 4u);
    EXPECT_EQ(CGlyphPoint(bmp[0]), square[0]);
}

TEST(ContourOps, RemovingImpliedOnCurvePoints)
{
    // (50,100) lies on the midpoint of its off-curve neighbours but is the contour's
    // topmost point: kept. (150,50) is the midpoint of (100,100) and (200,0) and no
    // extreme: removed. (151,50) would be within one unit too.
    Outline o = Closed({On(0, 0), Off(0, 100), On(50, 100), Off(100, 100), On(151, 50), Off(200, 0), On(100, -50)});
    EXPECT_TRUE(RemoveImpliedOnCurvePoints(o));
    EXPECT_EQ(o, Closed({On(0, 0), Off(0, 100), On(50, 100), Off(100, 100), Off(200, 0), On(100, -50)}));
    EXPECT_FALSE(RemoveImpliedOnCurvePoints(o));
    // Two units away from the midpoint: a real corner, kept.
    Outline corner = Closed({On(0, 0), Off(0, 100), On(50, 100), Off(100, 100), On(152, 50), Off(200, 0),
                             On(100, -50)});
    EXPECT_FALSE(RemoveImpliedOnCurvePoints(corner));
}

TEST(ContourOps, OutlineBounds)
{
    CDBPoint lo, hi;
    EXPECT_FALSE(CalcOutlineBounds({}, lo, hi));
    // Off-curve points inside the on-curve box: the on-curve box.
    const Outline inside = Closed({On(0, 0), Off(10, 50), On(0, 100), On(100, 100), Off(50, 50), On(100, 0)});
    ASSERT_TRUE(CalcOutlineBounds(inside, lo, hi));
    EXPECT_EQ(lo, CDBPoint(0, 0));
    EXPECT_EQ(hi, CDBPoint(100, 100));

    struct Case {
        const char* what;
        Outline outline;
    };
    const std::vector<FixtureGlyph> glyphs = LoadGlyphs();
    std::vector<Case> cases = {
        {"diamond circle", Closed({On(-71, 71), Off(0, 141), On(71, 71), Off(141, 0), On(71, -71), Off(0, -141),
                                   On(-71, -71), Off(-141, 0)})},
        {"only off-curve points but one", OffCurveSquare(0, 0, 100)},
        {"no on-curve point", Closed({Off(0, 0), Off(0, 100), Off(100, 100), Off(100, 0)})},
    };
    for (const FixtureGlyph& g : glyphs)
        cases.push_back({g.code.c_str(), g.points});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(CalcOutlineBounds(c.outline, lo, hi));
        const Sampled s = SampleOutline(c.outline);
        EXPECT_NEAR(lo.x, s.minX, 1e-3);
        EXPECT_NEAR(lo.y, s.minY, 1e-3);
        EXPECT_NEAR(hi.x, s.maxX, 1e-3);
        EXPECT_NEAR(hi.y, s.maxY, 1e-3);
    }
}

TEST(ContourOps, CurveExtremePoint)
{
    const Outline o = Closed({On(0, 0), Off(100, 100), On(200, 0), On(100, -100)});
    EXPECT_EQ(CurveExtremePoint(o, 1, kAxisY), CDBPoint(100, 50));
    // Monotonic in x: the end nearer the stationary point.
    const CDBPoint x = CurveExtremePoint(o, 1, kAxisX);
    EXPECT_TRUE(x == CDBPoint(0, 0) || x == CDBPoint(200, 0));
    EXPECT_EQ(CurveExtremePoint(o, 2, kAxisX), CDBPoint(200, 0));   // on-curve: itself
    EXPECT_THROW(CurveExtremePoint(o, 4, kAxisX), InvalidArgumentException);
    // Curve (0,0) (100,100) (50,0): x peaks inside at t = 2/3 with x = 66.67.
    const Outline bulge = Closed({On(0, 0), Off(100, 100), On(50, 0)});
    const CDBPoint p = CurveExtremePoint(bulge, 1, kAxisX);
    EXPECT_NEAR(p.x, 200.0 / 3.0, 1e-9);
}

TEST(ContourOps, ContoursPreparedForInterpolation)
{
    const Outline a = Closed({On(10, 0), On(0, 10), Off(5, 20), On(10, 10), On(0, 0)});
    struct Case {
        int mode;
        CGlyphPoint first;
    };
    // Ties: least y then least x (mode 0: (0,0)); greatest y then least x (mode 1:
    // (0,10)); least x then least y (mode 2: (0,0)); greatest x then least y (mode 3:
    // (10,0)).
    const Case cases[] = {{kRotateToBottom, On(0, 0)}, {kRotateToTop, On(0, 10)}, {kRotateToLeft, On(0, 0)},
                          {kRotateToRight, On(10, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Outline out{On(-1, -1, kPointContourStart | kPointContourEnd)};   // appended to
        RotateContoursToExtremePoint(Join({a, OffCurveSquare(50, 50, 5)}), out, c.mode);
        ASSERT_EQ(out.size(), 1 + a.size() + 4);
        EXPECT_EQ(out[1].x, c.first.x);
        EXPECT_EQ(out[1].y, c.first.y);
        ExpectContourFlags(Outline(out.begin() + 1, out.end()));
        // The order round the contour is kept.
        const auto it = std::find_if(a.begin(), a.end(), [&](const CGlyphPoint& p) {
            return p.x == c.first.x && p.y == c.first.y;
        });
        for (size_t k = 0; k < a.size(); ++k) {
            const CGlyphPoint& want = a[(size_t(it - a.begin()) + k) % a.size()];
            EXPECT_EQ(out[1 + k].x, want.x);
            EXPECT_EQ(out[1 + k].y, want.y);
            EXPECT_EQ(out[1 + k].IsOnCurve(), want.IsOnCurve());
        }
    }
    // A contour without on-curve points is appended as it is.
    const Outline offOnly = Closed({Off(0, 0), Off(0, 100), Off(100, 100), Off(100, 0)});
    Outline out;
    RotateContoursToExtremePoint(offOnly, out, kRotateToLeft);
    EXPECT_EQ(out, offOnly);

    // Sorted by size: fewer points first, then start nearer the origin; equal keys in
    // their order.
    const Outline big = Closed({On(0, 0), On(0, 10), On(10, 10), On(10, 0), On(5, -5)});
    const Outline farTri = Closed({On(100, 100), On(100, 110), On(110, 100)});
    const Outline nearTri = Closed({On(1, 1), On(1, 11), On(11, 1)});
    Outline sorted;
    SortContoursBySize(Join({big, farTri, nearTri}), sorted);
    EXPECT_EQ(sorted, Join({nearTri, farTri, big}));
}
