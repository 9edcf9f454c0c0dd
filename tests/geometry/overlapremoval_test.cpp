// Overlap removal: the pipeline, the integer clean-up, normalisation, classification
// and rejoining.

#include <gtest/gtest.h>

#include "geometry/overlapclassify.h"
#include "geometry/overlapremoval.h"
#include "outlinetestutil.h"
#include "pointlists.h"
#include "repeatablerandom.h"

#include <algorithm>
#include <cmath>

using namespace geotest;

namespace {

// The contours of an outline as lists of (x, y), for readable comparisons.
std::vector<std::vector<std::pair<int, int>>> Shape(const Outline& o)
{
    std::vector<std::vector<std::pair<int, int>>> shape;
    for (const auto& [s, e] : Contours(o)) {
        shape.emplace_back();
        // The pair holds the first and last point of a contour, both included, hence the <=. Flags
        // are dropped here, so a comparison of shapes says nothing about on-curve, start or end
        // marks; tests that care about them check them apart.
        for (int i = s; i <= e; ++i)
            shape.back().emplace_back(o[size_t(i)].x, o[size_t(i)].y);
    }
    return shape;
}

// Runs the first stages of the removal by themselves: the outline is turned into points with
// double coordinates, normalised, and made into the list of records whose sides are classified.
// The integer clean-up passes are not run, and the list is returned before any rejoining, so a
// test can look at the classes or hand the list to RejoinKeptPieces itself.
CrossingList ClassifiedList(const Outline& o)
{
    DBOutline working(o.begin(), o.end()), normalized;
    NormalizeOutlineContours(working, normalized);
    CrossingSerialCounter serials;
    CrossingList list;
    BuildClassifiedCrossingList(normalized, list, serials);
    return list;
}

// Holds an output to three demands at once: the same filled area as the input, no place covered
// twice, and outer contours clockwise with holes counter-clockwise. The last one means that a
// merely equal area is not enough: a contour left running the wrong way fails here too.
void ExpectFillKept(const Outline& input, const Outline& output)
{
    const FillComparison c = CompareFills(input, output, 1.0, 1);
    EXPECT_EQ(c.mismatches, 0) << c.firstProblems;
    EXPECT_EQ(c.overlapCells, 0) << c.firstProblems;
    EXPECT_EQ(c.wrongSenseCells, 0) << c.firstProblems;
}

} // namespace

TEST(RemoveOverlappingContours, TwoOverlappingSquaresBecomeOneContour)
{
    const Outline input = Join({Rect(0, 0, 100, 100), Rect(50, 50, 150, 150)});
    Outline out;
    EXPECT_EQ(RemoveOverlappingContours(input, out), kOverlapChanged);
    ASSERT_EQ(Contours(out).size(), 1u);
    // Three corners of each square survive, and the two crossings at (50, 100) and (100, 50) are
    // added: 3 + 3 + 2 = 8. The corners (100, 100) and (50, 50) each lie inside the other square
    // and must go.
    EXPECT_EQ(out.size(), 8u);
    EXPECT_EQ(Shape(out)[0], (std::vector<std::pair<int, int>>{
                                 {0, 0}, {0, 100}, {50, 100}, {50, 150}, {150, 150}, {150, 50}, {100, 50}, {100, 0}}));
    // Compared whole, not through a mask: the first point may carry nothing besides the on-curve
    // and start flags, the last nothing besides on-curve and end, so no working mark may leak into
    // the result.
    EXPECT_EQ(out.front().flags, kPointOnCurve | kPointContourStart);
    EXPECT_EQ(out.back().flags, kPointOnCurve | kPointContourEnd);
    ExpectFillKept(input, out);
}

TEST(RemoveOverlappingContours, ThePartsOwnCases)
{
    struct Case {
        const char* what;
        Outline input;
        int result;
        size_t contours;
    };
    // The fill is non-zero, so an area of winding −1 counts as filled. In the hole crossing the
    // outside, x from 50 to 100 has winding 1 − 1 = 0 and is empty, but x from 100 to 150 has −1
    // and is filled: a notched square and a separate rectangle, two contours. The figure eight
    // crosses itself at (50, 50), and its two triangles wind opposite ways, yet both stay.
    const Case cases[] = {
        {"one clockwise square", Rect(0, 0, 100, 100), kOverlapUnchanged, 1},
        {"one counter-clockwise square, turned", Rect(0, 0, 100, 100, true), kOverlapUnchanged, 1},
        {"square inside a square of the same sense", Join({Rect(0, 0, 100, 100), Rect(20, 20, 80, 80)}),
         kOverlapChanged, 1},
        {"square with a hole", Join({Rect(0, 0, 100, 100), Rect(20, 20, 80, 80, true)}), kOverlapUnchanged, 2},
        {"hole crossing the outside", Join({Rect(0, 0, 100, 100), Rect(50, 20, 150, 80, true)}), kOverlapChanged, 2},
        {"figure eight", Contour({{0, 0}, {0, 100}, {100, 0}, {100, 100}}), kOverlapChanged, 2},
        {"cross of two bars", Join({Rect(40, 0, 60, 100), Rect(0, 40, 100, 60)}), kOverlapChanged, 1},
        {"ring of four bars", Join({Rect(0, 0, 100, 20), Rect(80, 0, 100, 100), Rect(0, 80, 100, 100), Rect(0, 0, 20, 100)}),
         kOverlapChanged, 2},
        {"curves crossing", Join({Contour({{0, 0}, {0, 100}, {100, 200}, {200, 100}, {200, 0}}, {2}),
                                  Contour({{50, 50}, {50, 250}, {150, 250}, {150, 50}}, {})}),
         kOverlapChanged, 1},
        {"edges along each other", Join({Rect(0, 0, 100, 100), Rect(100, 0, 200, 100)}), kOverlapChanged, 1},
        {"shared part of an edge", Join({Rect(0, 0, 100, 100), Rect(100, 50, 200, 150)}), kOverlapChanged, 1},
        // Two overlapping holes: where both are, the winding is −1 and the area filled
        // again; the two remaining holes touch at single points, so how the outline is
        // cut into contours there is open (0: not checked).
        {"overlapping holes", Join({Rect(0, 0, 100, 100), Rect(20, 20, 60, 60, true), Rect(40, 40, 80, 80, true)}),
         kOverlapChanged, 0},
        {"hole of one copy over the outer contour of the other",
         Join({Rect(0, 0, 100, 100), Rect(30, 30, 70, 70, true), Rect(60, 10, 160, 110), Rect(90, 40, 130, 80, true)}),
         kOverlapChanged, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outline out;
        // A result of unchanged does not promise identical points: the counter-clockwise square
        // gives kOverlapUnchanged, while the fill check below still demands a clockwise output. A
        // caller must therefore take the destination's points even when nothing is reported as
        // changed.
        EXPECT_EQ(RemoveOverlappingContours(c.input, out), c.result);
        if (c.contours != 0) {
            EXPECT_EQ(Contours(out).size(), c.contours);
        }
        ExpectFillKept(c.input, out);
    }
}

TEST(RemoveOverlappingContours, CleanOutlineComesBackAsItWas)
{
    // Holds a hole, a second separate square and a contour with a control point, none of them
    // crossing, so that nesting, several contours and curves all have to pass through untouched.
    const Outline input = Join({Rect(0, 0, 100, 100), Rect(20, 20, 80, 80, true), Rect(200, 0, 300, 100),
                                Contour({{400, 0}, {400, 100}, {500, 100}, {500, 0}}, {1})});
    Outline out;
    EXPECT_EQ(RemoveOverlappingContours(input, out), kOverlapUnchanged);
    EXPECT_EQ(out, input);
}

TEST(RemoveOverlappingContours, CleanUpAloneIsNoChange)
{
    // The only change is a repeated on-curve point: the destination is cleaned, but the
    // result says unchanged, as the count is taken after the first clean-up.
    const Outline input = Contour({{0, 0}, {0, 100}, {0, 100}, {100, 100}, {100, 0}});
    Outline out;
    EXPECT_EQ(RemoveOverlappingContours(input, out), kOverlapUnchanged);
    EXPECT_EQ(out, Rect(0, 0, 100, 100));
}

TEST(RemoveOverlappingContours, ResultsAreRoundedHalfAwayFromZero)
{
    // A triangle whose edge crosses the square's side x = 10 at y = 2.5, and the same
    // mirrored into negative coordinates.
    const Outline up = Join({Rect(0, 0, 10, 10), Contour({{5, 0}, {15, 5}, {15, 0}})});
    // The triangle's edge from (5, 0) to (15, 5) rises 1 in 2, so at x = 10 it is at 2.5, which
    // must become 3.
    Outline out;
    ASSERT_EQ(RemoveOverlappingContours(up, out), kOverlapChanged);
    EXPECT_NE(std::find(out.begin(), out.end(), On(10, 3)), out.end()) << testing::PrintToString(Shape(out));
    // Negating both coordinates is a half turn, which keeps the direction of every contour;
    // negating one alone would reverse them. The crossing now lies at (−10, −2.5), and rounding
    // half upwards would give −2 where −3 is wanted, so this half tells the two ways of rounding
    // apart.
    Outline down;
    for (CGlyphPoint p : up) {
        p.x = int16_t(-p.x);
        p.y = int16_t(-p.y);
        down.push_back(p);
    }
    // The call appends to its destination, so the first result has to go before the second is
    // written.
    out.clear();
    ASSERT_EQ(RemoveOverlappingContours(down, out), kOverlapChanged);
    bool found = false;
    // Only the coordinates are compared here, so the point is found whatever flags it carries.
    for (const CGlyphPoint& p : out)
        found = found || (p.x == -10 && p.y == -3);
    EXPECT_TRUE(found) << testing::PrintToString(Shape(out));
}

TEST(RemoveOverlappingContours, MalformedInputLeavesTheGlyphAsItWas)
{
    // The last point lacks the end flag: nothing can be trusted, so the destination
    // gets the outline unchanged and the call says so; never an empty glyph.
    Outline input = Join({Rect(0, 0, 100, 100), Rect(50, 50, 150, 150)});
    input.back().flags &= uint16_t(~kPointContourEnd);
    // The destination starts with a point of its own, to show that the outline is appended after
    // it: the size must be one more than the input's, and the comparison starts at the second
    // point.
    Outline out{On(1, 1)};
    EXPECT_EQ(RemoveOverlappingContours(input, out), kOverlapMalformed);
    ASSERT_EQ(out.size(), 1 + input.size());
    EXPECT_TRUE(std::equal(input.begin(), input.end(), out.begin() + 1));
}

TEST(RemoveOverlappingContours, OnePointContoursAreKept)
{
    const CGlyphPoint marker = On(500, 500, kPointContourStart | kPointContourEnd);
    // The marker stands between the two squares in the input but is expected last in the output:
    // the squares become one contour and the one-point contour follows it. Order among contours is
    // thus not kept when one of them is a single point.
    const Outline input = Join({Rect(0, 0, 100, 100), {marker}, Rect(50, 50, 150, 150)});
    Outline out;
    EXPECT_EQ(RemoveOverlappingContours(input, out), kOverlapChanged);
    ASSERT_EQ(Contours(out).size(), 2u);
    EXPECT_EQ(out.back(), marker);
    // The assignment empties the destination and hands that same vector to the call, so the
    // outline compared below comes from this call alone.
    EXPECT_EQ(RemoveOverlappingContours({marker}, out = {}), kOverlapUnchanged);
    EXPECT_EQ(out, Outline{marker});
}

TEST(RemoveOverlappingContours, EmptyAndDegenerateInputs)
{
    Outline out;
    EXPECT_EQ(RemoveOverlappingContours({}, out), kOverlapUnchanged);
    EXPECT_TRUE(out.empty());
    // Contours without area vanish.
    EXPECT_EQ(RemoveOverlappingContours(Contour({{0, 0}, {100, 0}}), out), kOverlapChanged);
    EXPECT_TRUE(out.empty());
    // The middle point lies on the line between the other two, so the contour encloses nothing
    // even with three points; a count of points would not be enough to find it.
    EXPECT_EQ(RemoveOverlappingContours(Contour({{0, 0}, {50, 0}, {100, 0}}), out), kOverlapChanged);
    EXPECT_TRUE(out.empty());
}

TEST(RemoveOverlappingContours, AreaCheckSeesLostStrokesNotRounding)
{
    // A square with a hole 60 units wide and a separate bar of 100 by 40. The comparisons below
    // leave out the bar, then the hole, then everything, and each loss has to be noticed, while a
    // shift of the whole by one unit has to pass.
    const Outline glyph = Join({Rect(0, 0, 100, 100), Rect(20, 20, 80, 80, true), Rect(200, 0, 300, 40)});
    EXPECT_TRUE(OutlinesFillAlike(glyph, glyph));
    EXPECT_TRUE(OutlinesFillAlike(glyph, Shifted(glyph, 1, -1)));   // rounding-sized moves
    EXPECT_FALSE(OutlinesFillAlike(glyph, Join({Rect(0, 0, 100, 100), Rect(20, 20, 80, 80, true)})));
    EXPECT_FALSE(OutlinesFillAlike(glyph, Join({Rect(0, 0, 100, 100), Rect(200, 0, 300, 40)})));   // hole filled
    EXPECT_FALSE(OutlinesFillAlike(glyph, {}));
    EXPECT_TRUE(OutlinesFillAlike({}, {}));
    // Fonts may begin a contour with a control point: the same shape either way.
    const Outline offFirst = Contour({{50, 120}, {100, 100}, {100, 0}, {0, 0}, {0, 100}}, {0});
    // The same five points in the same cyclic order, begun one point later. The curve from (0,
    // 100) by way of (50, 120) to (100, 100) now runs across the closing of the contour, where in
    // the other form it runs across its first point.
    const Outline onFirst = Contour({{100, 100}, {100, 0}, {0, 0}, {0, 100}, {50, 120}}, {4});
    EXPECT_TRUE(OutlinesFillAlike(offFirst, onFirst));
    Outline out;
    // The added square stands clear of the first contour, so there is no overlap and the result is
    // unchanged, although the contour begins with a control point.
    EXPECT_EQ(RemoveOverlappingContours(Join({offFirst, Rect(300, 0, 400, 100)}), out), kOverlapUnchanged);
    EXPECT_FALSE(OutlinesFillAlike(out, onFirst));   // the square is there too
    EXPECT_TRUE(OutlinesFillAlike(out, Join({onFirst, Rect(300, 0, 400, 100)})));
}

TEST(RemoveOverlappingContours, AResultThatLosesAreaIsRefused)
{
    // Three stroke pieces of a real glyph (WenQuanYi Zen Hei, overlaid with shifted
    // copies) whose edges nearly coincide in several places: the rejoining once lost
    // most of this outline. Whatever the walk makes of it, the caller gets either an
    // outline of the same area or, refused, the one it gave.
    struct P {
        int x, y, f;
    };
    const P pts[] = {
        {85, 100, 0x101}, {156, 122, 0x0}, {222, 156, 0x1}, {222, 513, 0x1}, {178, 513, 0x1}, {138, 513, 0x0},
        {99, 510, 0x1}, {101, 537, 0x0}, {99, 565, 0x1}, {138, 562, 0x0}, {178, 562, 0x1}, {222, 562, 0x1},
        {222, 682, 0x1}, {222, 752, 0x0}, {219, 821, 0x1}, {249, 817, 0x0}, {279, 821, 0x1}, {276, 752, 0x0},
        {276, 682, 0x1}, {276, 562, 0x1}, {386, 565, 0x1}, {383, 537, 0x0}, {386, 510, 0x1}, {276, 513, 0x1},
        {276, 186, 0x1}, {373, 245, 0x1}, {380, 201, 0x1}, {257, 124, 0x0}, {197, 83, 0x1}, {115, 23, 0x1},
        {107, 70, 0x200}, {666, 296, 0x101}, {632, 300, 0x0}, {597, 296, 0x1}, {600, 359, 0x0}, {600, 423, 0x1},
        {600, 476, 0x1}, {338, 476, 0x1}, {338, 373, 0x1}, {276, 373, 0x1}, {276, 513, 0x1}, {338, 513, 0x1},
        {338, 511, 0x1}, {600, 511, 0x1}, {600, 568, 0x1}, {452, 568, 0x1}, {413, 568, 0x0}, {374, 566, 0x1},
        {376, 587, 0x0}, {374, 608, 0x1}, {413, 607, 0x0}, {452, 607, 0x1}, {798, 607, 0x1}, {837, 607, 0x0},
        {876, 608, 0x1}, {874, 587, 0x0}, {876, 566, 0x1}, {837, 568, 0x0}, {798, 568, 0x1}, {663, 568, 0x1},
        {663, 511, 0x1}, {965, 511, 0x1}, {965, 373, 0x1}, {902, 373, 0x1}, {902, 476, 0x1}, {663, 476, 0x1},
        {663, 423, 0x1}, {663, 359, 0x200}, {-12, 141, 0x101}, {59, 163, 0x0}, {125, 197, 0x1}, {125, 554, 0x1},
        {81, 554, 0x1}, {41, 554, 0x0}, {2, 551, 0x1}, {4, 578, 0x0}, {2, 606, 0x1}, {41, 603, 0x0},
        {81, 603, 0x1}, {125, 603, 0x1}, {125, 723, 0x1}, {125, 793, 0x0}, {122, 862, 0x1}, {152, 858, 0x0},
        {182, 862, 0x1}, {179, 793, 0x0}, {179, 723, 0x1}, {179, 603, 0x1}, {289, 606, 0x1}, {286, 578, 0x0},
        {289, 551, 0x1}, {179, 554, 0x1}, {179, 227, 0x1}, {276, 286, 0x1}, {283, 242, 0x1}, {160, 165, 0x0},
        {100, 124, 0x1}, {18, 64, 0x1}, {10, 111, 0x200},
    };
    Outline input;
    for (const P& p : pts)
        input.emplace_back(int16_t(p.x), int16_t(p.y), uint16_t(p.f));
    Outline out;
    const int r = RemoveOverlappingContours(input, out);
    // A refusal is an accepted outcome, but then the destination, empty before the call, must hold
    // exactly the input.
    if (r == kOverlapFailed) {
        EXPECT_EQ(out, input);
    } else {
        // Any other code fails the test: the input is well formed and does overlap, so neither
        // unchanged nor malformed nor too complex would be right.
        EXPECT_EQ(r, kOverlapChanged);
        ExpectFillKept(input, out);
    }
}

TEST(RemoveOverlappingContours, ATangleOfTooManyCrossingsIsRefusedAndLeftAsItWas)
{
    // 518,400 crossings, more than the removal takes on: refused as soon as they are
    // counted, the destination getting the outline unchanged.
    const Outline tangle = pointlists::CrossingBars(720);
    Outline out = {On(1, 2, kPointContourStart | kPointContourEnd)};   // the destination is appended to
    EXPECT_EQ(RemoveOverlappingContours(tangle, out), kOverlapTooComplex);
    ASSERT_EQ(out.size(), tangle.size() + 1);
    EXPECT_TRUE(std::equal(tangle.begin(), tangle.end(), out.begin() + 1));
}

TEST(IntegerCleanUp, TableOfCases)
{
    using Fn = void (*)(Outline&);
    // Each row runs one clean-up pass on its own, so a row shows what that pass does without help
    // from the others. The passes edit the outline in place.
    struct Case {
        const char* what;
        Fn fn;
        Outline input;
        Outline expected;
    };
    const uint16_t S = kPointContourStart, E = kPointContourEnd;
    // When the removed point was the end of its contour, the end flag has to move to the point
    // before it, or the contour would stay open. Of two equal off-curve points in a row neither
    // may go: a TrueType outline has an implied on-curve point midway between them, here at (0,
    // 100), which makes a sharp corner; with one of them gone, a single curve would round it off.
    const Case cases[] = {
        {"repeated on-curve point", RemoveDuplicateOnCurvePoints, Contour({{0, 0}, {0, 100}, {0, 100}, {100, 100}, {100, 0}}),
         Rect(0, 0, 100, 100)},
        {"end repeats the start: the point before becomes the end", RemoveDuplicateOnCurvePoints,
         Contour({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}), Rect(0, 0, 100, 100)},
        {"zero-length curve on, off, on", RemoveDuplicateOnCurvePoints,
         {On(0, 0, S), On(0, 100), Off(0, 100), On(0, 100), On(100, 100), On(100, 0, E)}, Rect(0, 0, 100, 100)},
        {"fewer than three left: contour deleted", RemoveDuplicateOnCurvePoints,
         Join({Contour({{5, 5}, {5, 5}, {9, 9}}), Rect(0, 0, 10, 10)}), Rect(0, 0, 10, 10)},
        {"nothing to remove", RemoveDuplicateOnCurvePoints, Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)},
        {"off-curve point on its neighbour", RemoveDegenerateOffCurvePoints,
         {On(0, 0, S), On(0, 100), Off(0, 100), On(100, 100), On(100, 0, E)}, Rect(0, 0, 100, 100)},
        {"last off-curve point on the start", RemoveDegenerateOffCurvePoints,
         {On(0, 0, S), On(0, 100), On(100, 100), On(100, 0), Off(0, 0, E)}, Rect(0, 0, 100, 100)},
        {"off-curve point between off-curve points stays", RemoveDegenerateOffCurvePoints,
         {On(0, 0, S), Off(0, 100), Off(0, 100), On(100, 100), On(100, 0, E)},
         {On(0, 0, S), Off(0, 100), Off(0, 100), On(100, 100), On(100, 0, E)}},
        {"zero-length curve on, off, off, on", RemoveZeroLengthCurves,
         {On(0, 0, S), On(0, 100), Off(0, 100), Off(0, 100), On(0, 100), On(100, 100), On(100, 0, E)},
         Rect(0, 0, 100, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pass changes its argument and the table is const, so it works on a copy.
        Outline o = c.input;
        c.fn(o);
        EXPECT_EQ(o, c.expected) << testing::PrintToString(Shape(o));
    }
}

TEST(NormalizeContour, RedundantPointsGo)
{
    struct Case {
        const char* what;
        Outline input;
        std::vector<std::pair<int, int>> expected;   // empty: the contour vanished
    };
    // In the spike, the line runs up to 150 and back to 120, so both 100 and 150 are passed over
    // twice or needlessly and only the turn at 120 stays. A contour that begins off the curve is
    // rotated: (100, 100) comes first and the control point (50, 120) moves to the end.
    const Case cases[] = {
        {"straight run of three on-curve points", Contour({{0, 0}, {0, 50}, {0, 100}, {100, 100}, {100, 0}}),
         {{0, 0}, {0, 100}, {100, 100}, {100, 0}}},
        {"off-curve point on the line between its neighbours", Contour({{0, 0}, {0, 50}, {0, 100}, {100, 100}, {100, 0}}, {1}),
         {{0, 0}, {0, 100}, {100, 100}, {100, 0}}},
        {"spike going back along its line", Contour({{0, 0}, {0, 100}, {0, 150}, {0, 120}, {100, 100}, {100, 0}}),
         {{0, 0}, {0, 120}, {100, 100}, {100, 0}}},
        {"two points", Contour({{0, 0}, {10, 10}}), {}},
        {"three collinear points", Contour({{0, 0}, {10, 10}, {20, 20}}), {}},
        {"begins with an off-curve point", Contour({{50, 120}, {100, 100}, {100, 0}, {0, 0}, {0, 100}}, {0}),
         {{100, 100}, {100, 0}, {0, 0}, {0, 100}, {50, 120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CDBGlyphPoint> contour(c.input.begin(), c.input.end());
        NormalizeContour(contour);
        std::vector<std::pair<int, int>> got;
        // The inputs are whole numbers and the expected points are all among them, so the cast to
        // int loses nothing.
        for (const CDBGlyphPoint& p : contour)
            got.emplace_back(int(p.x), int(p.y));
        EXPECT_EQ(got, c.expected);
        if (!contour.empty()) {
            // Whatever was removed or rotated, a contour that survives must begin with an on-curve
            // point carrying the start flag and finish with the end flag. The mask leaves other
            // flags out of the comparison.
            EXPECT_EQ(contour.front().flags & (kPointOnCurve | kPointContourStart), kPointOnCurve | kPointContourStart);
            EXPECT_TRUE(contour.back().IsContourEnd());
        }
    }
}

TEST(NormalizeContour, CornerTests)
{
    // The middle pair of coordinates is the corner, the others its neighbours. Seen from the
    // corner, the neighbours here are about 0.006° apart, a path that turns straight back; in the
    // next line they are about 5.7° apart, an ordinary sharp corner that must be kept.
    EXPECT_TRUE(IsCuspAt(10, 0, 0, 0, 10, 0.001));
    EXPECT_FALSE(IsCuspAt(10, 0, 0, 0, 10, 1));
    // A cusp pointing the other way, where the two angles lie either side of ±π.
    EXPECT_TRUE(IsCuspAt(-10, 0.001, 0, 0, -10, -0.001));
    // Straight through, with the two directions a hair more than π apart: no cusp.
    EXPECT_FALSE(IsCuspAt(-1, -1, 0, 0, 1, 1.0001));
    EXPECT_FALSE(IsCuspAt(0, -1, 0, 0, -0.0001, 1));
    EXPECT_TRUE(IsCollinearAt(-1, -1, 0, 0, 1, 1.0001));
    // A path folding back on itself counts as collinear as well: these are the points of the first
    // cusp above. Collinear therefore does not mean straight on, and code that needs to know which
    // it is has to ask for the cusp too.
    EXPECT_TRUE(IsCollinearAt(10, 0, 0, 0, 10, 0.001));
    EXPECT_TRUE(IsCollinearAt(3, 3, 3, 3, 7, 1));   // coincident points
    EXPECT_FALSE(IsCollinearAt(0, 0, 5, 5, 10, 0));
    // The last argument is the limit in degrees. The second step rises 0.2 over 10, an angle of
    // atan(0.02), which lies between the two limits tried.
    EXPECT_TRUE(IsCollinearWithin(0, 0, 10, 0, 20, 0.2, 1.5));    // a bend of 1.15°
    EXPECT_FALSE(IsCollinearWithin(0, 0, 10, 0, 20, 0.2, 1.0));
}

TEST(ClassifyElements, SidesOfSquaresAndHoles)
{
    // One class per record, in list order, which for these squares is one per corner. The expected
    // values show the meaning: 1 has the filled area only on the right of the direction of travel,
    // 2 only on the left, and 3 on both sides, as for a square inside another of the same sense. A
    // hole running counter-clockwise in a filled square has class 1, like the outer contour.
    auto classes = [](const CrossingList& list) {
        std::vector<int> c;
        for (const CIntersectPoint& r : list)
            c.push_back(r.sideClass);
        return c;
    };
    EXPECT_EQ(classes(ClassifiedList(Rect(0, 0, 100, 100))), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(classes(ClassifiedList(Rect(0, 0, 100, 100, true))), (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(classes(ClassifiedList(Join({Rect(0, 0, 100, 100), Rect(20, 20, 80, 80)}))),
              (std::vector<int>{1, 1, 1, 1, 3, 3, 3, 3}));
    EXPECT_EQ(classes(ClassifiedList(Join({Rect(0, 0, 100, 100), Rect(20, 20, 80, 80, true)}))),
              (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1}));

    const CrossingList square = ClassifiedList(Rect(0, 0, 100, 100));
    const NonZeroInsideTester inside(square);
    // The flag chooses the direction in which the test looks from the point; the answer must be
    // the same both ways.
    for (bool leftwards : {false, true}) {
        EXPECT_TRUE(inside.IsInside(50, 50, leftwards));
        EXPECT_TRUE(inside.IsInside(0.5, 99.5, leftwards));
        EXPECT_FALSE(inside.IsInside(150, 50, leftwards));
        EXPECT_FALSE(inside.IsInside(50, -1, leftwards));
        EXPECT_FALSE(inside.IsInside(-1, 50, leftwards));
    }
    // A ray through a vertex counts it once.
    const CrossingList diamond = ClassifiedList(Contour({{0, 50}, {50, 100}, {100, 50}, {50, 0}}));
    EXPECT_TRUE(IsInsideOutlineNonZero(50, 60, false, diamond));
    EXPECT_TRUE(IsInsideOutlineNonZero(60, 50, true, diamond));
    EXPECT_FALSE(IsInsideOutlineNonZero(50, 120, false, diamond));
}

TEST(ClassifyElements, InsideTestCountsWindingsOfTanglesAsEveryEdgeDoes)
{
    // Contours of random points, on-curve only, so that the tester's polygons are the
    // list's records: in squares of 8, 60 and 1000 units, each contour beginning with
    // the square's diagonal (along which a square grid over the square would have all
    // its corners). At points away from every edge the answer must be the winding
    // number counted over all edges of the list.
    RepeatableRandom rng(7);
    // Coordinates run from 0 to side − 1. In the smallest square many points share a place or a
    // line; in the largest that is rare.
    for (const int side : {9, 61, 1001}) {
        for (int c = 0; c < 12; ++c) {
            Outline o;
            for (int k = 0, contours = 1 + rng.Below(3); k < contours; ++k) {
                const size_t first = o.size();
                o.push_back(On(0, 0));
                o.push_back(On(side - 1, side - 1));
                // Two to 41 random points follow the two ends of the diagonal, so a contour has 4
                // to 43 points.
                for (int i = 0, n = 2 + rng.Below(40); i < n; ++i)
                    o.push_back(On(rng.Below(side), rng.Below(side)));
                o[first].flags |= kPointContourStart;
                o.back().flags |= kPointContourEnd;
            }
            const CrossingList list = ClassifiedList(o);
            const NonZeroInsideTester inside(list);
            // Rebuilt from the list and not from the outline, because normalising may have dropped
            // points; the count below then runs over the same edges the tester was given.
            std::vector<std::vector<std::pair<double, double>>> polygons;
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i].IsContourStart() || polygons.empty())
                    polygons.emplace_back();
                polygons.back().emplace_back(list[i].x, list[i].y);
            }
            for (int probe = 0; probe < 400; ++probe) {
                // Probes reach from −1 to just under side + 1, beyond the square on every side, so
                // points outside the outline are tried as well.
                const double x = -1.0 + (side + 2.0) * rng.Below(100000) / 100000.0;
                const double y = -1.0 + (side + 2.0) * rng.Below(100000) / 100000.0;
                int winding = 0;
                double nearest = 1e9;
                for (const auto& poly : polygons) {
                    for (size_t k = 0; k < poly.size(); ++k) {
                        const auto [ax, ay] = poly[k];
                        const auto [bx, by] = poly[(k + 1) % poly.size()];
                        // Positive when the probe lies to the left of the edge from a to b,
                        // negative when it lies to the right.
                        const double cross = (bx - ax) * (y - ay) - (x - ax) * (by - ay);
                        // Counts the edges to the right of the probe, +1 going up and −1 going
                        // down. In a clockwise square from 0 to 100, the point (50, 50) meets only
                        // the right side, going down, which gives −1: not zero, so inside. Each
                        // edge includes its lower end and not its upper one, so a corner level
                        // with the probe is not counted twice, and horizontal edges are not
                        // counted at all.
                        if (ay <= y && by > y && cross > 0)
                            ++winding;
                        else if (ay > y && by <= y && cross < 0)
                            --winding;
                        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
                        // The place on the edge nearest to the probe, as a fraction of its length,
                        // clamped so that it cannot lie beyond either end. An edge of no length
                        // uses its first point, which avoids a division by zero.
                        const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
                        nearest = std::min(nearest, std::hypot(x - ax - t * dx, y - ay - t * dy));
                    }
                }
                // This close to an edge, rounding may decide the side, and the two ways of
                // counting could differ without either being wrong.
                if (nearest < 1e-3)
                    continue;
                for (const bool leftwards : {false, true})
                    EXPECT_EQ(inside.IsInside(x, y, leftwards), winding != 0)
                        << "side " << side << " outline " << c << " at " << x << "," << y << (leftwards ? " leftwards" : "");
            }
        }
    }
}

TEST(RejoinKeptPieces, SquaresComeBackClockwiseFromTheirStart)
{
    CrossingList cw = ClassifiedList(Rect(0, 0, 100, 100));
    std::vector<CDBGlyphPoint> out;
    RejoinKeptPieces(cw, out);
    ASSERT_EQ(out.size(), 4u);
    // The order of Rect itself, clockwise with y upwards: a contour that already runs the right
    // way keeps its starting point and its order.
    const std::pair<double, double> corners[] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].x, corners[i].first);
        EXPECT_EQ(out[i].y, corners[i].second);
    }
    EXPECT_EQ(out[0].flags, kPointOnCurve | kPointContourStart);
    EXPECT_TRUE(out[3].IsContourEnd());

    // Counter-clockwise: walked backwards, so it comes out clockwise.
    CrossingList ccw = ClassifiedList(Rect(0, 0, 100, 100, true));
    // Emptied so that the four points counted next are those of this call.
    out.clear();
    RejoinKeptPieces(ccw, out);
    ASSERT_EQ(out.size(), 4u);
    Outline back;
    for (const CDBGlyphPoint& p : out)
        back.push_back(CGlyphPoint(int16_t(p.x), int16_t(p.y), p.flags));
    // A negative signed area means clockwise. The test leaves open at which corner the reversed
    // contour starts.
    EXPECT_LT(SignedArea2(back, 0, 3), 0);
}

TEST(SmoothElementClasses, AStretchRepeatingTheSidesOfTheOneBeforeIsDropped)
{
    // One contour: start, a crossing, then the stretch 1, 1, 3 up to the next crossing,
    // after a stretch of class 1. (The crossing after it keeps the 3 from being taken
    // for a lone misjudged record.)
    CrossingList list;
    // The x coordinate is the record's place in the list, which makes the records easy to tell
    // apart; the class and the crossing mark are set by hand in place of the classification.
    auto add = [&](double x, int32_t cls, bool crossing, uint16_t flags = kPointOnCurve) {
        CIntersectPoint r(x, 0, flags);
        r.sideClass = cls;
        r.kind = crossing ? kCrossingRecord : 0;
        list.push_back(r);
    };
    add(0, 1, false, kPointOnCurve | kPointContourStart);
    add(1, 1, true);
    add(2, 1, false);
    add(3, 1, false);
    add(4, 3, true);
    add(5, 1, true, kPointOnCurve | kPointContourEnd);
    SmoothElementClasses(list);
    std::vector<int> classes;
    for (const CIntersectPoint& r : list)
        classes.push_back(r.sideClass);
    // The records at x = 2 and 3 repeat the class 1 of the stretch before the crossing at x = 1,
    // so they take the 3 of the crossing at x = 4 that closes their stretch. The records up to x =
    // 1 and the last one keep their classes.
    EXPECT_EQ(classes, (std::vector<int>{1, 1, 3, 3, 3, 1}));
}

TEST(MergeCoincidentOnCurveRecords, NearPointsMerge)
{
    CrossingList list;
    // Two pairs are closer than the 1e-6 given below: (0, 100) and its neighbour, 1e-7 apart, and
    // the last point and the first, 1e-8 apart across the closing of the contour. Six records thus
    // become four.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 100.0}, {0.0, 100.0000001}, {100.0, 100.0}, {100.0, 0.0}, {1e-8, 0.0}})
        list.emplace_back(x, y, kPointOnCurve);
    list.front().flags |= kPointContourStart;
    list.back().flags |= kPointContourEnd;
    MergeCoincidentOnCurveRecords(list, 1e-6);
    ASSERT_EQ(list.size(), 4u);
    // The record merged into the start was the one with the end flag, so the flag has to pass to
    // (100, 0), while the start stays where it was.
    EXPECT_TRUE(list[3].IsContourEnd());
    EXPECT_EQ(list[3].x, 100.0);
    EXPECT_TRUE(list[0].IsContourStart());
}
