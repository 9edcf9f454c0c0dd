// Pixel contours and their reduction to outlines, on shapes whose contours are known.

#include "tracetestutil.h"

#include "geometry/contourtrace.h"
#include "geometry/tracefit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the pixel tracer and the reduction of its contours on pictures small or regular enough
// for the expected points to be counted by hand. A picture goes through
// CFontBmpInfo::TraceContours, and the flat list of kept points is cut into contours at the start
// flags. Each contour then becomes a BmpChain that TraceBoundaryToContour empties while appending
// to an output chain. The scaling and curve fitting tests skip the tracer and feed in chains built
// point by point.
struct TracedContour {
    std::vector<CGlyphPoint> points;
};

std::vector<TracedContour> Split(const std::vector<CGlyphPoint>& points)
{
    std::vector<TracedContour> out;
    for (const CGlyphPoint& p : points) {
        // The first point must carry the start flag: without it, back() would be called on an
        // empty vector.
        if (p.IsContourStart())
            out.push_back({});
        out.back().points.push_back(p);
    }
    return out;
}

std::vector<TracedContour> Trace(const TestPicture& picture)
{
    CFontBmpInfo tracer;
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so cannot stand in
    // a function that returns one.
    EXPECT_TRUE(tracer.TraceContours(picture.View(), false));
    return Split(tracer.KeptContours());
}

BmpChain Chain(const TracedContour& c)
{
    BmpChain chain;
    for (const CGlyphPoint& p : c.points)
        chain.push_back(CBmpPoint(p));
    return chain;
}

// Reduces every contour of the picture into one chain, in tracing order. The start and end flags
// are then the only borders between contours, so tests that look at front() and back() need a
// picture with a single contour.
BmpChain TraceChain(const TestPicture& picture, int lineLimit = 40, int curvePoints = 2)
{
    BmpChain all;
    for (const TracedContour& c : Trace(picture)) {
        BmpChain chain = Chain(c);
        TraceBoundaryToContour(chain, all, lineLimit, curvePoints, false);
        EXPECT_TRUE(chain.empty());
    }
    return all;
}

} // namespace

TEST(ContourTrace, ShapesWithoutContours)
{
    // A single pixel, a run one pixel high, two pixels one above the other.
    EXPECT_TRUE(Trace(TestPicture::FromArt({".....", "..#..", "....."})).empty());
    EXPECT_TRUE(Trace(TestPicture::FromArt({"......", ".####.", "......"})).empty());
    EXPECT_TRUE(Trace(TestPicture::FromArt({"...", ".#.", ".#.", "..."})).empty());
    CFontBmpInfo tracer;
    EXPECT_TRUE(tracer.TraceContours(TestPicture::FromArt({"...", ".#.", ".#.", "..."}).View(), false));
    EXPECT_EQ(tracer.RawContours().size(), 2u);   // traced, then dropped as too short
    EXPECT_TRUE(tracer.TraceContours(MonoBitmapView{}, false));   // an empty picture
}

TEST(ContourTrace, SolidSquareStartsAtItsLowestCornerGoingUp)
{
    TestPicture p(8, 8);
    p.FillRect(2, 1, 4, 4);
    const auto contours = Trace(p);
    ASSERT_EQ(contours.size(), 1u);
    const auto& c = contours[0].points;
    // A 4 x 4 block has 4 * (4 - 1) = 12 boundary pixels, and the start is not repeated at the
    // end.
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c.front(), CGlyphPoint(int16_t(2), int16_t(1), uint16_t(0x0101)));
    EXPECT_EQ(c[1].x, 2);
    EXPECT_EQ(c[1].y, 2);   // direction 1: one row up
    EXPECT_EQ(c.back().flags, 0x0201);
    for (size_t i = 1; i + 1 < c.size(); ++i)
        EXPECT_EQ(c[i].flags, 0x0001);
}

TEST(ContourTrace, SquareWithHoleAndDiagonalLine)
{
    TestPicture p(9, 9);
    p.FillRect(1, 1, 7, 7);
    for (int r = 3; r < 6; ++r)
        for (int x = 3; x < 6; ++x)
            p.Set(x, r, false);
    const auto contours = Trace(p);
    ASSERT_EQ(contours.size(), 2u);
    // The outer boundary has 4 * 6 = 24 pixels. The ring around the 3 x 3 hole has 16, but
    // diagonal steps skip its four corners, which leaves 12.
    EXPECT_EQ(contours[0].points.size(), 24u);
    EXPECT_EQ(contours[1].points.size(), 12u);

    const auto line = Trace(TestPicture::FromArt({"...#", "..#.", ".#..", "#..."}));
    ASSERT_EQ(line.size(), 1u);
    ASSERT_EQ(line[0].points.size(), 6u);
    // A line one pixel thick is walked up and then back over the same pixels, so the two inner
    // pixels appear twice. The last string of the art is row 0, which puts the start at (0, 0).
    const int expected[6][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {2, 2}, {1, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(line[0].points[size_t(i)].x, expected[i][0]);
        EXPECT_EQ(line[0].points[size_t(i)].y, expected[i][1]);
    }
}

TEST(ContourTrace, RegionTouchingTheBorderIsTracedAsIfOutsideWereWhite)
{
    TestPicture p(5, 5);
    p.FillRect(0, 0, 5, 5);
    const auto contours = Trace(p);
    ASSERT_EQ(contours.size(), 1u);
    // 4 * (5 - 1) = 16, the same as for a square with white around it.
    EXPECT_EQ(contours[0].points.size(), 16u);
}

TEST(ContourTrace, CancelAndObserver)
{
    struct Counter : ITraceObserver {
        int steps = 0;
        void DrawTraceStep(int, int, int, int) override { ++steps; }
    } counter;
    TestPicture p(300, 300);
    p.FillRect(10, 10, 280, 280);
    CFontBmpInfo tracer;
    tracer.SetObserver(&counter);
    int pumps = 0;
    EXPECT_TRUE(tracer.TraceContours(p.View(), true, [&] { ++pumps; }));
    // A 280 x 280 square has 4 * 279 = 1116 boundary steps, the one that closes the contour
    // included. At one callback per 100 steps that gives 11 pumps.
    EXPECT_EQ(counter.steps, 4 * 279);
    EXPECT_EQ(pumps, counter.steps / 100);
    // A cancel requested from inside the callback has to end the trace that is running, which
    // shows as a false return.
    EXPECT_FALSE(tracer.TraceContours(p.View(), true, [&] { tracer.RequestCancel(); }));
}

TEST(ContourTrace, ManySmallContoursStillLetEventsThrough)
{
    // 2 x 2 specks: 4 steps each, so a count per contour never reached 100.
    TestPicture p(200, 200);
    // Starts at 1, 5, ..., 197 give 50 x 50 = 2500 specks with two white pixels between
    // neighbours, so none of them join. At 4 steps each that is 10000 steps, and at least 99 pumps
    // are expected below.
    for (int y = 1; y < 199; y += 4)
        for (int x = 1; x < 199; x += 4)
            p.FillRect(x, y, 2, 2);
    struct Counter : ITraceObserver {
        int steps = 0;
        void DrawTraceStep(int, int, int, int) override { ++steps; }
    } counter;
    CFontBmpInfo tracer;
    tracer.SetObserver(&counter);
    int pumps = 0;
    EXPECT_TRUE(tracer.TraceContours(p.View(), true, [&] { ++pumps; }));
    EXPECT_GE(pumps, counter.steps / 100 - 1);
    EXPECT_GT(pumps, 0);
    EXPECT_FALSE(tracer.TraceContours(p.View(), true, [&] { tracer.RequestCancel(); }));
}

TEST(TraceBoundaryToContour, RectanglesBecomeTheirFourCorners)
{
    // The sides run from 3 to 200 pixels, so they fall on both sides of the default lineLimit of
    // 40.
    for (auto [w, h] : {std::pair{60, 30}, std::pair{10, 10}, std::pair{3, 200}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        TestPicture p(w + 4, h + 4);
        p.FillRect(2, 2, w, h);
        const BmpChain out = TraceChain(p);
        ASSERT_EQ(out.size(), 4u);
        int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
        for (const CBmpPoint& q : out) {
            EXPECT_TRUE(q.IsOnCurve());
            minX = std::min<int>(minX, q.x);
            maxX = std::max<int>(maxX, q.x);
            minY = std::min<int>(minY, q.y);
            maxY = std::max<int>(maxY, q.y);
        }
        EXPECT_EQ(minX, 2);
        // Corners are pixel positions, not outer edges: a width of 60 starting at 2 covers columns
        // 2 to 61.
        EXPECT_EQ(maxX, w + 1);
        EXPECT_EQ(minY, 2);
        EXPECT_EQ(maxY, h + 1);
        EXPECT_EQ(out.front().flags, kPointOnCurve | kPointContourStart);
        EXPECT_EQ(out.back().flags, kPointOnCurve | kPointContourEnd);
    }
}

TEST(TraceBoundaryToContour, SimplifyOnlySquaresDiagonalCorners)
{
    // An L: the follower cuts the inner corner diagonally, from (2, 3) to (3, 2);
    // squaring puts the corner pixel (2, 2) back.
    const TestPicture p = TestPicture::FromArt({"......", ".##...", ".##...", ".####.", ".####.", "......"});
    const auto contours = Trace(p);
    ASSERT_EQ(contours.size(), 1u);
    // The reduction empties its input, so it gets a copy and contours[0] stays available for the
    // size comparison.
    BmpChain chain = Chain(contours[0]), out;
    TraceBoundaryToContour(chain, out, 40, 2, true);
    ASSERT_EQ(out.size(), contours[0].points.size() + 1);
    bool corner = false;
    for (size_t i = 0; i < out.size(); ++i) {
        const CBmpPoint& a = out[i];
        const CBmpPoint& b = out[(i + 1) % out.size()];
        // A diagonal step would sum to 2, so a limit of 1 means neighbours share a side. The
        // modulo makes the closing step from last to first point count too.
        EXPECT_LE(std::abs(a.x - b.x) + std::abs(a.y - b.y), 1) << i;
        corner = corner || (a.x == 2 && a.y == 2);
    }
    EXPECT_TRUE(corner);
    EXPECT_EQ(out.front().flags, kPointOnCurve | kPointContourStart);
    EXPECT_EQ(out.back().flags, kPointOnCurve | kPointContourEnd);
}

TEST(TraceBoundaryToContour, DiscKeepsItsShapeWithCurves)
{
    TestPicture p(120, 120);
    for (int r = 0; r < 120; ++r)
        for (int x = 0; x < 120; ++x)
            if ((x - 60) * (x - 60) + (r - 60) * (r - 60) <= 50 * 50)
                p.Set(x, r);
    const BmpChain out = TraceChain(p);
    int offCurve = 0;
    for (const CBmpPoint& q : out)
        offCurve += !q.IsOnCurve();
    // Off-curve points show that curves were fitted; a polygon with many short sides could pass
    // the raster comparison alone.
    EXPECT_GT(offCurve, 4);
    EXPECT_LT(out.size(), 80u);
    const std::vector<CGlyphPoint> outline(out.begin(), out.end());
    const auto raster = RasteriseTracedOutline(outline, 120, 120);
    int agree = 0;
    for (int r = 0; r < 120; ++r)
        for (int x = 0; x < 120; ++x)
            agree += raster[size_t(r) * 120 + size_t(x)] == p.IsBlack(x, r);
    // 99% of 14400 pixels is 14256, so up to 144 pixels may differ.
    EXPECT_GE(agree, int(0.99 * 120 * 120));
}

TEST(AppendScaledBmpPoints, RoundsHalfAwayFromZeroAndHoldsTo16Bits)
{
    BmpChain source = {CBmpPoint(1, 3, 0x0101), CBmpPoint(-1, 0, 0x0000), CBmpPoint(30000, 0, 0x0201)};
    std::vector<CGlyphPoint> target = {CGlyphPoint(int16_t(9), int16_t(9), uint16_t(1))};
    // The scaled value is rounded before the offset is added: -1 * 2.5 rounds to -3 and gives 7,
    // while adding 10 first would give 7.5 and round to 8. The last x, 30000 * 2.5 = 75000, is
    // held at 32767.
    AppendScaledBmpPoints(source, target, 2.5, 10, -120);
    ASSERT_EQ(target.size(), 4u);
    EXPECT_EQ(target[1], CGlyphPoint(int16_t(13), int16_t(-112), uint16_t(0x0101)));   // 2.5 → 3, 7.5 → 8
    EXPECT_EQ(target[2], CGlyphPoint(int16_t(7), int16_t(-120), uint16_t(0)));        // -2.5 → -3
    EXPECT_EQ(target[3].x, 32767);
}

TEST(FitCurveToPointChain, OnePointShortStrokeAndArc)
{
    BmpChain one = {CBmpPoint(5, 6, 1)}, result = {CBmpPoint(0, 0, 0), CBmpPoint(1, 1, 1)};
    FitCurveToPointChain(one, result);
    // The two points already in result must be replaced, not added to.
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].x, 5);

    // A short stroke (chord at most 8 units) becomes a straight piece: its start and,
    // being the last span, its end 6 units away.
    BmpChain stroke, fitted;
    for (int i = 0; i <= 6; ++i)
        stroke.push_back(CBmpPoint(int16_t(i), int16_t(i % 2), 1));
    FitCurveToPointChain(stroke, fitted);
    EXPECT_TRUE(stroke.empty());
    ASSERT_EQ(fitted.size(), 2u);
    EXPECT_TRUE(fitted[0].IsOnCurve() && fitted[1].IsOnCurve());
    EXPECT_EQ(fitted[0].x, 0);
    EXPECT_EQ(fitted[1].x, 6);
    // A stroke ending within 4 units of its start keeps only its start.
    BmpChain dot = {CBmpPoint(0, 0, 1), CBmpPoint(1, 0, 1), CBmpPoint(1, 1, 1)}, single;
    FitCurveToPointChain(dot, single);
    EXPECT_EQ(single.size(), 1u);

    // A long stroke over a quarter circle: a few control points that stay near it.
    BmpChain arc, out;
    for (int i = 0; i <= 120; ++i) {
        // Runs from 0 to a quarter turn, so the stroke goes from (200, 0) to (0, 200).
        const double a = i / 120.0 * 1.5707963;
        arc.push_back(CBmpPoint(int16_t(std::lround(200 * std::cos(a))), int16_t(std::lround(200 * std::sin(a))), 1));
    }
    FitCurveToPointChain(arc, out);
    ASSERT_GE(out.size(), 3u);
    EXPECT_LE(out.size(), 12u);
    EXPECT_TRUE(out.front().IsOnCurve());
    EXPECT_TRUE(out.back().IsOnCurve());
    // The fitted curve ends near the stroke's end (a least-squares fit, not pinned).
    EXPECT_LE(std::abs(out.back().x - 0), 2);
    EXPECT_LE(std::abs(out.back().y - 200), 2);
    for (const CBmpPoint& q : out) {
        const double r = std::hypot(q.x, q.y);
        EXPECT_GT(r, 190);
        EXPECT_LT(r, 300);   // off-curve points lie outside the arc
    }
}

TEST(FitCurveToPointChain, CornerIsKeptAsABreak)
{
    BmpChain chain, out;
    for (int i = 0; i <= 80; ++i)
        chain.push_back(CBmpPoint(int16_t(i * 2), 0, 1));
    // Starts at 1 because the first loop has already added the corner (160, 0); it must not be in
    // the chain twice.
    for (int i = 1; i <= 80; ++i)
        chain.push_back(CBmpPoint(160, int16_t(i * 2), 1));
    FitCurveToPointChain(chain, out);
    bool corner = false;
    // The point has to be on the curve: an off-curve control point near the corner would mean that
    // the corner was rounded.
    for (const CBmpPoint& q : out)
        corner = corner || (q.IsOnCurve() && std::abs(q.x - 160) <= 4 && std::abs(q.y) <= 4);
    EXPECT_TRUE(corner);
}
