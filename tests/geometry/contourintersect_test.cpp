// Crossings of segments and curves, and the crossing list of an outline.

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/contourintersect.h"
#include "geometry/quadsegment.h"
#include "outlinetestutil.h"

using namespace geotest;

namespace {

DBOutline ToDB(const Outline& o)
{
    return DBOutline(o.begin(), o.end());
}

} // namespace

TEST(IntersectSegments, HalfOpenAndCollinearCases)
{
    struct Case {
        const char* what;
        double ax, ay, bx, by, cx, cy, dx, dy;
        int result;
        tagDBPOINT x, x2;
    };
    const tagDBPOINT none{kNoSecondPoint, kNoSecondPoint};
    const Case cases[] = {
        {"crossing", 0, 0, 10, 10, 0, 10, 10, 0, 1, {5, 5}, none},
        {"meet at the end of the first", 0, 0, 10, 0, 10, -5, 10, 5, 0, {}, none},
        {"meet at the start of the first", 0, 0, 10, 0, 0, -5, 0, 5, 1, {0, 0}, none},
        {"meet at the end of the second", 0, 0, 10, 0, 5, 5, 5, 0, 0, {}, none},
        {"apart", 0, 0, 10, 0, 20, -5, 20, 5, 0, {}, none},
        {"parallel", 0, 0, 10, 0, 0, 1, 10, 1, 0, {}, none},
        {"collinear, second runs on", 0, 0, 10, 0, 3, 0, 15, 0, 1, {3, 0}, none},
        {"collinear, second starts before", 0, 0, 10, 0, -5, 0, 7, 0, 1, {0, 0}, none},
        {"collinear, second inside reversed", 0, 0, 10, 0, 3, 0, -5, 0, 1, {0, 0}, {3, 0}},
        {"collinear, touching ends", 0, 0, 10, 0, 3, 0, 0, 0, 0, {}, none},
        {"identical", 0, 0, 10, 0, 0, 0, 10, 0, 1, {0, 0}, none},
        {"identical vertical", 4, 0, 4, 10, 4, 0, 4, 10, 1, {4, 0}, none},
        {"collinear vertical", 4, 0, 4, 10, 4, 3, 4, 15, 1, {4, 3}, none},
        {"collinear slanted", 0, 0, 10, 10, 3, 3, 15, 15, 1, {3, 3}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tagDBPOINT x{-1, -1}, x2{-1, -1};
        ASSERT_EQ(IntersectSegments(c.ax, c.ay, c.bx, c.by, c.cx, c.cy, c.dx, c.dy, x, x2, true), c.result);
        if (c.result == 0)
            continue;
        EXPECT_NEAR(x.x, c.x.x, 1e-9);
        EXPECT_NEAR(x.y, c.x.y, 1e-9);
        EXPECT_EQ(x2.x, c.x2.x);
        EXPECT_EQ(x2.y, c.x2.y);
    }
}

TEST(IntersectSegments, OpenAndClosedVariants)
{
    tagDBPOINT x{};
    EXPECT_TRUE(IntersectSegmentsClosed(0, 0, 10, 0, 10, -5, 10, 5, x));
    EXPECT_FALSE(IntersectSegmentsHalfOpen(0, 0, 10, 0, 10, -5, 10, 5, x));
    EXPECT_TRUE(IntersectSegmentsHalfOpen(0, 0, 10, 0, 0, -5, 0, 5, x));
    EXPECT_FALSE(IntersectSegmentsHalfOpen(0, 0, 10, 0, 5, 5, 5, 0, x));   // at the second's end
    EXPECT_TRUE(IntersectSegmentsHalfOpen(0, 0, 10, 0, 5, 0, 5, 5, x));    // at the second's start
    EXPECT_FALSE(IntersectSegmentsClosed(0, 0, 10, 0, 0, 1, 10, 1, x));

    // The two ray directions give one sign to one rotational sense.
    EXPECT_EQ(CompareCrossingOrder(false, 0, 0, 5, 0), 1);
    EXPECT_EQ(CompareCrossingOrder(false, 5, 0, 0, 0), -1);
    EXPECT_EQ(CompareCrossingOrder(true, 0, 5, 0, 0), 1);
    EXPECT_EQ(CompareCrossingOrder(true, 0, 0, 0, 5), -1);
    EXPECT_EQ(CompareCrossingOrder(true, 3, 2, 7, 2), 0);
}

TEST(IntersectQuadCurves, CrossingsLieOnBothCurves)
{
    std::vector<tagDBPOINT> pts;
    std::vector<double> tx, ty;
    // An arch and a bowl crossing twice.
    IntersectQuadCurves(0, 0, 50, 100, 100, 0, 0, 60, 50, -40, 100, 60, pts, tx, ty);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_LT(tx[0], tx[1]);   // in order along the first curve
    for (size_t i = 0; i < pts.size(); ++i) {
        double ax, ay, bx, by;
        QuadPointAt(0, 0, 50, 100, 100, 0, tx[i], ax, ay);
        QuadPointAt(0, 60, 50, -40, 100, 60, ty[i], bx, by);
        EXPECT_NEAR(ax, pts[i].x, 0.05);
        EXPECT_NEAR(ay, pts[i].y, 0.05);
        EXPECT_NEAR(bx, pts[i].x, 0.05);
        EXPECT_NEAR(by, pts[i].y, 0.05);
    }
    // By symmetry the crossings are at x = 50 ± 50/√5... on the line y = 30.
    EXPECT_NEAR(pts[0].y, 30, 0.01);
    EXPECT_NEAR(pts[1].y, 30, 0.01);

    pts.clear(), tx.clear(), ty.clear();
    IntersectQuadCurves(0, 0, 50, 100, 100, 0, 0, 0, 50, 100, 100, 0, pts, tx, ty);   // identical
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].x, 0);
    EXPECT_EQ(tx[0], 0);
    EXPECT_EQ(ty[0], 0);
    pts.clear(), tx.clear(), ty.clear();
    IntersectQuadCurves(0, 0, 50, 100, 100, 0, 100, 0, 50, 100, 0, 0, pts, tx, ty);   // reversed
    EXPECT_TRUE(pts.empty());
    IntersectQuadCurves(0, 0, 50, 100, 100, 0, 100, 0, 150, -100, 200, 0, pts, tx, ty);   // sharing an end
    EXPECT_TRUE(pts.empty());
    IntersectQuadCurves(0, 0, 50, 100, 100, 0, 0, 200, 50, 300, 100, 200, pts, tx, ty);   // apart
    EXPECT_TRUE(pts.empty());
}

TEST(IntersectQuadCurves, CrossingAtASharedChordEndIsReportedOnce)
{
    // A straight "curve" along the x axis is cut into 1000 chords ending at whole x;
    // a vertical curve crosses exactly at the chord end x = 500.
    std::vector<tagDBPOINT> pts;
    std::vector<double> tx, ty;
    IntersectQuadCurveByChords(0, 0, 500, 0, 1000, 0, 500, -10, 500, 0, 500, 10, pts, tx, ty);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_NEAR(pts[0].x, 500, 1e-9);
    EXPECT_NEAR(tx[0], 0.5, 1e-9);
    EXPECT_NEAR(ty[0], 0.5, 1e-9);
    EXPECT_TRUE(QuadCurvesMayCross(0, 0, 500, 0, 1000, 0, 500, -10, 500, 0, 500, 10));
    EXPECT_FALSE(QuadCurvesMayCross(0, 0, 500, 0, 1000, 0, 500, 10, 500, 20, 500, 30));
}

TEST(CrossingList, TwoSquaresRecordEachCrossingOnBothElements)
{
    const Outline o = Join({Rect(0, 0, 100, 100), Rect(50, 50, 150, 150)});
    const DBOutline db = ToDB(o);
    CrossingSerialCounter serials;
    CrossingList first;
    ASSERT_TRUE(CollectContourCrossings(db, first, serials));
    int crossings = 0;
    for (const CIntersectPoint& r : first)
        crossings += r.IsCrossing();
    EXPECT_EQ(crossings, 2);   // each found once, on the earlier element

    CrossingList second;
    InsertCrossingsIntoContours(first, db, second);
    LinkCrossingPartners(second);
    ASSERT_EQ(second.size(), 8u + 4u);
    int ends = 0, starts = 0;
    for (size_t i = 0; i < second.size(); ++i) {
        const CIntersectPoint& r = second[i];
        starts += r.IsContourStart();
        ends += r.IsContourEnd();
        if (!r.IsCrossing())
            continue;
        ASSERT_GE(r.partnerIndex, 0);
        const CIntersectPoint& p = second[size_t(r.partnerIndex)];
        EXPECT_EQ(p.serial, r.serial);
        EXPECT_EQ(p.partnerIndex, int(i));
        EXPECT_EQ(p.x, r.x);
        EXPECT_EQ(p.y, r.y);
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(second.back().IsContourEnd());
}

TEST(CrossingList, ASearchAllowedFewerCrossingsDropsItsList)
{
    // Two overlapping squares cross twice.
    const DBOutline db = ToDB(Join({Rect(0, 0, 100, 100), Rect(50, 50, 150, 150)}));
    CrossingSerialCounter serials;
    CrossingList list(1);   // what the caller had in it stays
    EXPECT_EQ(CollectContourCrossingsUpTo(db, list, serials, 1), CrossingSearch::TooMany);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(CollectContourCrossingsUpTo(db, list, serials, 2), CrossingSearch::Found);
    EXPECT_EQ(list.size(), 1u + 8u + 2u);
    list.clear();
    EXPECT_EQ(CollectContourCrossingsUpTo(ToDB(Rect(0, 0, 100, 100)), list, serials, 0), CrossingSearch::None);
}

TEST(CrossingList, CrossingsComeInOrderAlongTheirElements)
{
    // One long segment crossed by three others (drawn as a comb); the crossings on the
    // long segment come from its start to its end, whichever element found them.
    const Outline o = Join({Contour({{0, 0}, {0, 10}, {100, 10}, {100, 0}}),
                            Contour({{70, -5}, {70, 20}, {75, 20}, {75, -5}}),
                            Contour({{20, -5}, {20, 20}, {25, 20}, {25, -5}})});
    const DBOutline db = ToDB(o);
    CrossingSerialCounter serials;
    CrossingList first, second;
    CollectContourCrossings(db, first, serials);
    InsertCrossingsIntoContours(first, db, second);
    // The top edge (0,10)→(100,10) of the first contour: its crossings after record 1.
    std::vector<double> xs;
    for (size_t i = 2; i < second.size() && second[i].IsCrossing(); ++i)
        xs.push_back(second[i].x);
    EXPECT_EQ(xs, (std::vector<double>{20, 25, 70, 75}));
    // The bottom edge runs back from (100, 0) to (0, 0): its crossings in that order.
    xs.clear();
    size_t i = 0;
    while (!(second[i].x == 100 && second[i].y == 0 && !second[i].IsCrossing()))
        ++i;
    for (++i; i < second.size() && second[i].IsCrossing(); ++i)
        xs.push_back(second[i].x);
    EXPECT_EQ(xs, (std::vector<double>{75, 70, 25, 20}));
}

TEST(CrossingList, CurveCrossingsCarryTheirParameters)
{
    // A square whose top edge is an arch, crossed by a horizontal bar.
    const Outline o = Join({Contour({{0, 0}, {0, 100}, {50, 200}, {100, 100}, {100, 0}}, {2}),
                            Rect(-20, 120, 120, 130)});
    const DBOutline db = ToDB(o);
    CrossingSerialCounter serials;
    CrossingList first, second;
    ASSERT_TRUE(CollectContourCrossings(db, first, serials));
    InsertCrossingsIntoContours(first, db, second);
    LinkCrossingPartners(second);
    int onCurve = 0;
    for (const CIntersectPoint& r : second) {
        if (!r.IsCrossing() || !(r.kind & kCrossingOwnCurve))
            continue;
        ++onCurve;
        double x, y;
        QuadPointAt(0, 100, 50, 200, 100, 100, r.ownParam, x, y);
        EXPECT_NEAR(x, r.x, 1e-6);
        EXPECT_NEAR(y, r.y, 1e-6);
        const CIntersectPoint& p = second[size_t(r.partnerIndex)];
        EXPECT_TRUE(p.kind & kCrossingOtherCurve);
        EXPECT_FALSE(p.kind & kCrossingOwnCurve);
        EXPECT_EQ(p.otherParam, r.ownParam);
    }
    EXPECT_EQ(onCurve, 4);   // the bar's two edges cross the arch twice each
}
