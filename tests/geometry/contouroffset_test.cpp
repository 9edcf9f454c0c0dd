// Contour offset and box scaling of the stroke-weight tool: straight edges move by
// the distance, boxes are kept on request, sharp corners are held back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/contouroffset.h"
#include "outlinetestutil.h"

using namespace geotest;

namespace {

struct Box {
    int32_t minX, maxX, minY, maxY;
    bool operator==(const Box&) const = default;
};

Box BoxOf(const Outline& o, int32_t selectedOnly = 0)
{
    Box b{};
    GetSelectionBoundingBox(o, b.minX, b.maxX, b.minY, b.maxY, selectedOnly);
    return b;
}

Outline Selected(Outline o)
{
    for (CGlyphPoint& p : o)
        p.flags |= kPointSelected;
    return o;
}

int Offset(Outline& o, int d, bool keepBox, bool selectedOnly = false)
{
    ContourOffsetRequest r;
    r.outline = &o;
    r.xOffsetFontUnits = d;
    r.yOffsetFontUnits = d;
    r.keepWidth = r.keepHeight = r.keepBox = keepBox ? 1 : 0;
    r.selectedOnly = selectedOnly ? 1 : 0;
    return OffsetSelectedContours(r);
}

// Turn between the edge into a vertex and the edge out of it, in degrees (0 straight on).
double TurnDegrees(const CGlyphPoint& p, const CGlyphPoint& c, const CGlyphPoint& n)
{
    const double a1 = std::atan2(double(c.y - p.y), double(c.x - p.x));
    const double a2 = std::atan2(double(n.y - c.y), double(n.x - c.x));
    double d = std::fabs(a2 - a1) * 180.0 / M_PI;
    return d > 180.0 ? 360.0 - d : d;
}

// Signed distance of q from the line through a and b, positive on its left.
double LeftDistance(const CGlyphPoint& a, const CGlyphPoint& b, const CGlyphPoint& q)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    return (dx * (q.y - a.y) - dy * (q.x - a.x)) / std::hypot(dx, dy);
}

// For every straight edge (two consecutive on-curve points) of the input whose corners
// at both ends turn by less than maxTurn degrees, both end points of the offset edge
// lie at distance d to the left of the original edge's line (within the rounding of
// the points to whole units). Returns the number of edges checked.
int CheckStraightEdgesMoved(const Outline& before, const Outline& after, int d, double maxTurn)
{
    EXPECT_EQ(before.size(), after.size());
    int checked = 0;
    for (const auto& [s, e] : Contours(before)) {
        const int n = e - s + 1;
        auto at = [&](const Outline& o, int k) -> const CGlyphPoint& { return o[size_t(s + ((k % n) + n) % n)]; };
        for (int k = 0; k < n; ++k) {
            const CGlyphPoint& a = at(before, k);
            const CGlyphPoint& b = at(before, k + 1);
            if (!a.IsOnCurve() || !b.IsOnCurve() || (a.x == b.x && a.y == b.y))
                continue;
            if (TurnDegrees(at(before, k - 1), a, b) > maxTurn || TurnDegrees(a, b, at(before, k + 2)) > maxTurn)
                continue;
            ++checked;
            SCOPED_TRACE("edge at point " + std::to_string(s + k));
            EXPECT_NEAR(LeftDistance(a, b, at(after, k)), d, 1.0);
            EXPECT_NEAR(LeftDistance(a, b, at(after, k + 1)), d, 1.0);
        }
    }
    return checked;
}

} // namespace

TEST(ContourOffset, StraightEdgesMoveByTheDistanceAndBoxesAreKeptOnRequest)
{
    const std::vector<FixtureGlyph> glyphs = LoadGlyphFixture("ipag_outlines.txt");
    ASSERT_FALSE(glyphs.empty());
    struct Case {
        std::string what;
        Outline outline;
    };
    std::vector<Case> cases = {
        {"clockwise square", Rect(0, 0, 100, 100)},
        {"square with a counter-clockwise hole", Join({Rect(0, 0, 300, 300), Rect(100, 100, 200, 200, true)})},
    };
    for (const FixtureGlyph& g : glyphs)
        cases.push_back({g.code, g.points});
    int edgesChecked = 0;
    for (const Case& c : cases) {
        for (const int d : {10, -10, 25, -4}) {
            SCOPED_TRACE(c.what + " offset " + std::to_string(d));
            Outline moved = c.outline;
            ASSERT_EQ(Offset(moved, d, false), 1);
            edgesChecked += CheckStraightEdgesMoved(c.outline, moved, d, 120.0);
            // Flags travel with their points.
            for (size_t i = 0; i < moved.size(); ++i)
                EXPECT_EQ(moved[i].flags, c.outline[i].flags);

            Outline kept = Selected(c.outline);
            ASSERT_EQ(Offset(kept, d, true, true), 1);
            EXPECT_EQ(BoxOf(kept), BoxOf(c.outline));
        }
    }
    // The two squares' 8 edges and the glyphs' straight strokes, at four distances.
    EXPECT_GT(edgesChecked, 4 * 8 + 100);
}

TEST(ContourOffset, SquareGrowsAroundItsCentre)
{
    struct Case {
        int d;
        bool keepBox;
        Box expected;
    };
    const Case cases[] = {
        {10, false, {-10, 110, -10, 110}},
        {-10, false, {10, 90, 10, 90}},
        {10, true, {0, 100, 0, 100}},
        {-10, true, {0, 100, 0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.d) + (c.keepBox ? " keeping the box" : ""));
        Outline o = Selected(Rect(0, 0, 100, 100));
        ASSERT_EQ(Offset(o, c.d, c.keepBox, true), 1);
        ASSERT_EQ(o.size(), 4u);
        EXPECT_EQ(BoxOf(o), c.expected);
        // Still a square: every point on a corner of the box.
        for (const CGlyphPoint& p : o) {
            EXPECT_TRUE(p.x == c.expected.minX || p.x == c.expected.maxX);
            EXPECT_TRUE(p.y == c.expected.minY || p.y == c.expected.maxY);
        }
    }
    // A counter-clockwise hole shrinks where the outer contour grows.
    Outline hole = Rect(0, 0, 100, 100, true);
    ASSERT_EQ(Offset(hole, 10, false), 1);
    EXPECT_EQ(BoxOf(hole), (Box{10, 90, 10, 90}));
}

TEST(ContourOffset, KeepingOnlyTheWidthOrTheHeight)
{
    for (const bool keepWidth : {false, true}) {
        Outline o = Selected(Rect(0, 0, 200, 100));
        ContourOffsetRequest r;
        r.outline = &o;
        r.xOffsetFontUnits = r.yOffsetFontUnits = 10;
        r.keepBox = 1;
        r.keepWidth = keepWidth ? 1 : 0;
        r.keepHeight = keepWidth ? 0 : 1;
        r.selectedOnly = 1;
        ASSERT_EQ(OffsetSelectedContours(r), 1);
        EXPECT_EQ(BoxOf(o), keepWidth ? (Box{0, 200, -10, 110}) : (Box{-10, 210, 0, 100}));
    }
}

TEST(ContourOffset, SharpCornersAreHeldNearTheShiftedPoint)
{
    // Corners turning by nearly 180 degrees: the crossing of the shifted edges lies far
    // out; each coordinate stays within 3·|d| + 1 of the second edge's shifted corner B.
    struct Case {
        CGlyphPoint p, c, n;
        double d;
    };
    const Case cases[] = {
        {On(0, 0), On(1000, 10), On(0, 20), 10},
        {On(0, 0), On(1000, 10), On(0, 20), -10},
        {On(0, 0), On(1000, 1), On(0, 2), 7},
        {On(0, 0), On(10, 1000), On(20, 0), 10},   // a spike upwards
        {On(-500, 3), On(500, 0), On(-500, -3), 25},
        {On(0, 0), On(0, 1000), On(1, 0), 10},     // first edge vertical
        {On(1, 0), On(0, 1000), On(0, 0), 10},     // second edge vertical
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.c.x) + "," + std::to_string(c.c.y) + " d " + std::to_string(c.d));
        double x = 0, y = 0;
        OffsetCorner(c.p, c.c, c.n, c.d, x, y);
        const double theta2 = std::atan2(double(c.n.y - c.c.y), double(c.n.x - c.c.x));
        const double bx = c.c.x - std::sin(theta2) * c.d, by = c.c.y + std::cos(theta2) * c.d;
        EXPECT_LT(std::fabs(x - bx), 3 * std::fabs(c.d) + 1);
        EXPECT_LT(std::fabs(y - by), 3 * std::fabs(c.d) + 1);
    }
}

TEST(ContourOffset, CornerCases)
{
    double x = 0, y = 0;
    // Both edges vertical (a straight vertical run): the point moves left of travel.
    OffsetCorner(On(0, 0), On(0, 50), On(0, 100), 10, x, y);
    EXPECT_DOUBLE_EQ(x, -10);
    EXPECT_DOUBLE_EQ(y, 50);
    // Collinear slanted edges: the shifted point of the second edge.
    OffsetCorner(On(0, 0), On(30, 40), On(60, 80), 5, x, y);
    EXPECT_NEAR(x, 30 - 4, 1e-12);
    EXPECT_NEAR(y, 40 + 3, 1e-12);
    // A right-angle corner of a clockwise square (up, then right): out to the corner.
    OffsetCorner(On(0, 0), On(0, 100), On(100, 100), 10, x, y);
    EXPECT_NEAR(x, -10, 1e-9);
    EXPECT_NEAR(y, 110, 1e-9);
    // First edge vertical, second slanted: x on the first shifted line, y on the second.
    OffsetCorner(On(0, 0), On(0, 100), On(100, 200), 10, x, y);
    EXPECT_NEAR(x, -10, 1e-9);
    EXPECT_NEAR(y, 100 + 10 * std::sqrt(2.0) - 10, 1e-9);
    // Coordinates at both ends of the 16-bit range: the edge directions do not wrap.
    OffsetCorner(On(-32768, 0), On(32767, 0), On(32767, 100), 10, x, y);
    EXPECT_NEAR(x, 32757, 1e-9);
    EXPECT_NEAR(y, 10, 1e-9);
}

TEST(ContourOffset, WhatIsLeftAlone)
{
    // Both distances 0: nothing changes, but a contour was taken up.
    Outline zero = Rect(0, 0, 100, 100);
    ContourOffsetRequest r;
    r.outline = &zero;
    EXPECT_EQ(OffsetSelectedContours(r), 1);
    EXPECT_EQ(zero, Rect(0, 0, 100, 100));
    Outline untouched;
    EXPECT_EQ(OffsetContour(zero, 0, 0, 0, 3, untouched), 0);
    EXPECT_TRUE(untouched.empty());

    // Selected only, and no contour fully selected: nothing taken up.
    Outline partly = Rect(0, 0, 100, 100);
    partly[0].flags |= kPointSelected;
    partly[1].flags |= kPointSelected;
    const Outline before = partly;
    EXPECT_EQ(Offset(partly, 10, true, true), 0);
    EXPECT_EQ(partly, before);

    // Two distinct points after the repeats are dropped: copied unchanged.
    Outline two = Join({Contour({{0, 0}, {100, 0}, {100, 0}, {0, 0}}), Rect(200, 0, 300, 100)});
    Outline moved = two;
    EXPECT_EQ(Offset(moved, 10, false), 1);
    ASSERT_EQ(moved.size(), 8u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(moved[i], two[i]);
    EXPECT_EQ(BoxOf(Outline(moved.begin() + 4, moved.end())), (Box{190, 310, -10, 110}));

    // An open run after the last contour is kept as it is.
    Outline open = Join({Rect(0, 0, 100, 100), Outline{On(500, 500, kPointContourStart), Off(600, 500)}});
    EXPECT_EQ(Offset(open, 10, false), 1);
    ASSERT_EQ(open.size(), 6u);
    EXPECT_EQ(open[4], On(500, 500, kPointContourStart));
    EXPECT_EQ(open[5], Off(600, 500));

    ContourOffsetRequest none;
    EXPECT_EQ(OffsetSelectedContours(none), 0);
}

TEST(ContourOffset, RepeatedPointsAreDroppedAndTheirCurveClosed)
{
    // A repeated point is dropped; the point kept before a dropped one becomes
    // on-curve, and a closing point on the start is dropped too.
    const Outline in = Contour({{0, 0}, {0, 100}, {50, 150}, {50, 150}, {100, 100}, {100, 0}, {0, 0}}, {2});
    Outline out;
    ASSERT_EQ(OffsetContour(in, 10, 10, 0, int(in.size()) - 1, out), 1);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_TRUE(out[2].IsOnCurve());
    EXPECT_TRUE(out.front().IsContourStart());
    EXPECT_TRUE(out.back().IsContourEnd());
    EXPECT_TRUE(out.back().IsOnCurve());
}

TEST(ContourOffset, ScaleToBoxMapsTheNewBoxOntoTheOld)
{
    Outline o = Rect(-10, -10, 110, 210);
    ScaleContourToBox(o, 0, 100, 0, 200, -10, 110, -10, 210, 1, 1, 0);
    EXPECT_EQ(BoxOf(o), (Box{0, 100, 0, 200}));
    // A box without width keeps the scale 1 in that direction.
    Outline flat = Contour({{5, 0}, {5, 50}, {5, 100}});
    ScaleContourToBox(flat, 0, 10, 0, 50, 5, 5, 0, 100, 1, 1, 0);
    EXPECT_EQ(flat[0].x, 0);
    EXPECT_EQ(flat[2].y, 50);
}
