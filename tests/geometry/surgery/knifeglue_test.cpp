// Knife, glue and the opening of a contour along a line.

#include "geometry/contouropen.h"
#include "geometry/knifeglue.h"

#include "surgerytestutil.h"

#include <gtest/gtest.h>

namespace {

using geotest::Contour;
using geotest::Contours;
using geotest::Join;
using geotest::Outline;
using geotest::Rect;

const KvSnapWindow kSnap{3, 3, 1.0};

bool NoWorkingFlags(const Outline& o)
{
    for (const CGlyphPoint& p : o) {
        if (p.flags & (kPointSurgeryMark | kPointSelected))
            return false;
    }
    return true;
}

TEST(KnifeGlue, KnifeThroughOneStrokeGivesTwoContoursSharingTheCut)
{
    Outline o = Rect(0, 0, 100, 400);
    ASSERT_TRUE(KnifeCut(-50, 200, 150, 200, o, kSnap));
    const auto contours = Contours(o);
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_TRUE(NoWorkingFlags(o));
    // Both contours hold the two crossing points.
    for (const auto& [s, e] : contours) {
        int onCut = 0;
        for (int k = s; k <= e; ++k)
            onCut += o[size_t(k)].y == 200 && (o[size_t(k)].x == 0 || o[size_t(k)].x == 100);
        EXPECT_EQ(onCut, 2);
    }
    const geotest::FillComparison fill = geotest::CompareFills(Rect(0, 0, 100, 400), o);
    EXPECT_EQ(fill.mismatches, 0) << fill.firstProblems;
    EXPECT_EQ(fill.overlapCells, 0) << fill.firstProblems;
}

TEST(KnifeGlue, KnifeThroughARingWallLeavesOneContourWithASlit)
{
    Outline ring = Join({Rect(0, 0, 300, 300), Rect(100, 100, 200, 200, true)});
    ASSERT_TRUE(KnifeCut(150, 150, 150, 400, ring, kSnap));
    EXPECT_EQ(Contours(ring).size(), 1u);
    const geotest::FillComparison fill =
        geotest::CompareFills(Join({Rect(0, 0, 300, 300), Rect(100, 100, 200, 200, true)}), ring);
    EXPECT_EQ(fill.mismatches, 0) << fill.firstProblems;
}

TEST(KnifeGlue, LinesThatCutNothingChangeNothing)
{
    const Outline square = Rect(0, 0, 100, 100);
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
    } cases[] = {
        {"misses", 200, 0, 200, 100},
        {"crosses once", 50, 50, 50, 300},
        {"starts inside the stroke", 50, 50, 50, -20},
    };
    for (const Case& c : cases) {
        Outline o = square;
        EXPECT_FALSE(KnifeCut(c.x1, c.y1, c.x2, c.y2, o, kSnap)) << c.what;
        EXPECT_EQ(o, square) << c.what;
    }
    // Glue between two strokes that no line reaches across.
    Outline two = Join({Rect(0, 0, 100, 100), Rect(200, 0, 300, 100)});
    const Outline before = two;
    EXPECT_FALSE(GlueContours(50, 300, 250, 300, two, kSnap));
    EXPECT_EQ(two, before);
}

TEST(KnifeGlue, CrossingNearACornerUsesTheCorner)
{
    Outline o = Rect(0, 0, 100, 400);
    // The crossing with the left edge is one unit above the corner (0, 0); the one
    // with the right edge, at (100, 101), is far from any point.
    ASSERT_TRUE(KnifeCut(-50, -49, 150, 151, o, kSnap));
    int inserted = 0;
    for (const CGlyphPoint& p : o) {
        EXPECT_FALSE(p.x == 0 && p.y == 1) << "a new point was inserted next to the corner";
        inserted += p.x == 100 && p.y == 101;
    }
    EXPECT_EQ(inserted, 2);   // in both contours
}

// A crossing of a curve a unit or two from the on-curve point at either end of the
// curve is that point: no new point is put beside it, whether the point starts the
// curve or ends it, for the knife and for the glue alike.
TEST(KnifeGlue, ACurveCrossedBesideItsOnCurveEndUsesThatPoint)
{
    // A square with an arch for its top: (0,100) → arch through the control point
    // (50,200) → (100,100). The line y = 102 crosses the arch at about (1,102) and
    // (99,102), 2.2 units from the arch's ends.
    auto house = [](int x) { return Contour({{x, 0}, {x, 100}, {x + 50, 200}, {x + 100, 100}, {x + 100, 0}}, {2}); };
    struct Case {
        const char* what;
        bool knife;
        Outline outline;
        int x1, y1, x2, y2;
        std::vector<QPoint> ends;   // on-curve points a crossing lies beside
        size_t contours;            // after the operation
    };
    const Case cases[] = {
        {"knife across the arch", true, house(0), -50, 102, 150, 102, {{0, 100}, {100, 100}}, 2},
        {"glue from one arch to the next", false, Join({house(0), house(200)}), 50, 102, 250, 102,
         {{100, 100}, {200, 100}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outline o = c.outline;
        ASSERT_TRUE(c.knife ? KnifeCut(c.x1, c.y1, c.x2, c.y2, o, kSnap)
                            : GlueContours(c.x1, c.y1, c.x2, c.y2, o, kSnap));
        EXPECT_EQ(Contours(o).size(), c.contours);
        EXPECT_TRUE(NoWorkingFlags(o));
        for (const CGlyphPoint& p : o) {
            for (const QPoint& end : c.ends) {
                const int dx = p.x - end.x(), dy = p.y - end.y();
                EXPECT_FALSE(p.IsOnCurve() && dx * dx + dy * dy > 0 && dx * dx + dy * dy <= 9)
                    << "a point at (" << p.x << "," << p.y << ") beside (" << end.x() << "," << end.y() << ")";
            }
        }
        const geotest::FillComparison fill = geotest::CompareFills(c.outline, o);
        EXPECT_EQ(fill.mismatches, 0) << fill.firstProblems;
        EXPECT_EQ(fill.overlapCells, 0) << fill.firstProblems;
    }
}

TEST(KnifeGlue, GlueJoinsTwoStrokesAlongABridge)
{
    Outline two = Join({Rect(0, 0, 100, 100), Rect(200, 0, 300, 100)});
    ASSERT_TRUE(GlueContours(50, 50, 250, 50, two, kSnap));
    EXPECT_EQ(Contours(two).size(), 1u);
    EXPECT_TRUE(NoWorkingFlags(two));
    const geotest::FillComparison fill = geotest::CompareFills(Join({Rect(0, 0, 100, 100), Rect(200, 0, 300, 100)}), two);
    EXPECT_EQ(fill.mismatches, 0) << fill.firstProblems;
}

TEST(KnifeGlue, OpenContourAtTheEndIsSetAside)
{
    Outline o = Rect(0, 0, 100, 400);
    Outline open = {geotest::On(500, 0, kPointContourStart), geotest::On(600, 0), geotest::On(600, 100)};
    o.insert(o.end(), open.begin(), open.end());
    ASSERT_TRUE(KnifeCut(-50, 200, 150, 200, o, kSnap));
    ASSERT_GE(o.size(), 3u);
    EXPECT_EQ(Outline(o.end() - 3, o.end()), open);
}

// The middle stroke of 川 in IPAex Gothic is one rectangle contour (967..1127 by
// 49..1526): a knife line across it from white to white splits it into two closed
// contours, and a glue line across the cut joins them back.
TEST(KnifeGlue, KnifeAndGlueOnAnIpaGlyph)
{
    const Outline glyph = surgerytest::IpaexGlyph("U+5DDD");
    ASSERT_FALSE(glyph.empty());
    const size_t contoursBefore = Contours(glyph).size();
    Outline cut = glyph;
    ASSERT_TRUE(KnifeCut(800, 800, 1300, 800, cut, kSnap));
    const auto afterCut = Contours(cut);
    ASSERT_EQ(afterCut.size(), contoursBefore + 1);
    for (const auto& [s, e] : afterCut) {
        EXPECT_TRUE(cut[size_t(s)].IsContourStart() && cut[size_t(e)].IsContourEnd());
        EXPECT_GE(e - s + 1, 3);
    }
    geotest::FillComparison fill = geotest::CompareFills(glyph, cut);
    EXPECT_EQ(fill.mismatches, 0) << fill.firstProblems;
    EXPECT_EQ(fill.overlapCells, 0) << fill.firstProblems;

    Outline glued = cut;
    ASSERT_TRUE(GlueContours(1047, 1000, 1047, 600, glued, kSnap));
    EXPECT_EQ(Contours(glued).size(), contoursBefore);
    fill = geotest::CompareFills(glyph, glued);
    EXPECT_EQ(fill.mismatches, 0) << fill.firstProblems;
}

TEST(KnifeGlue, PointInsideOutlineIgnoresATouchedVertex)
{
    // A diamond whose left vertex lies on the ray of a point to its right.
    const Outline diamond = Contour({{100, 0}, {0, 100}, {100, 200}, {200, 100}});
    EXPECT_TRUE(IsPointInsideOutline(100, 100, 0, 100, diamond));
    EXPECT_FALSE(IsPointInsideOutline(300, 100, 0, 100, diamond));
    EXPECT_FALSE(IsPointInsideOutline(100, 300, 100, 0, diamond));
}

// Opening a contour along a line.

TEST(ContourOpen, LineAcrossAnEdgeOpensTheSquareThere)
{
    Outline o = Join({Rect(500, 500, 600, 600), Contour({{0, 0}, {0, 100}, {100, 100}, {100, 0}})});
    // Crosses the edge (0,100) → (100,100) of the second square, which is opened.
    ASSERT_TRUE(OpenContourAlongLine(50, 200, 50, 50, o, kSnap));
    ASSERT_EQ(o.size(), 8u);
    EXPECT_EQ(Contours(o).size(), 1u);   // only the untouched square is closed
    const Outline path(o.begin() + 4, o.end());
    EXPECT_EQ(path[0], geotest::On(100, 100, kPointContourStart));
    EXPECT_EQ(path[1], geotest::On(100, 0));
    EXPECT_EQ(path[2], geotest::On(0, 0));
    EXPECT_EQ(path[3], geotest::On(0, 100));
}

TEST(ContourOpen, CrossingNextToACornerRemovesTheCorner)
{
    Outline o = Contour({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    ASSERT_TRUE(OpenContourAlongLine(99, 200, 99, 50, o, kSnap));
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0], geotest::On(100, 0, kPointContourStart));
    EXPECT_EQ(o[2], geotest::On(0, 100));
}

TEST(ContourOpen, CrossingACurveRemovesItsControlPoint)
{
    Outline o = Contour({{0, 0}, {0, 100}, {50, 200}, {100, 100}, {100, 0}}, {2});
    ASSERT_TRUE(OpenContourAlongLine(50, 300, 50, 120, o, kSnap));
    ASSERT_EQ(o.size(), 4u);
    for (const CGlyphPoint& p : o)
        EXPECT_TRUE(p.IsOnCurve());
    EXPECT_EQ(o[0], geotest::On(100, 100, kPointContourStart));
    EXPECT_EQ(o[3], geotest::On(0, 100));
}

// An opening that would leave nothing of the contour is refused and the outline kept
// (rather than the contour vanishing and a later point landing outside any contour).
TEST(ContourOpen, OpeningThatLeavesNothingChangesNothing)
{
    const Outline lens = Contour({{0, 0}, {50, 100}, {100, 0}}, {1, 2});
    Outline o = lens;
    EXPECT_FALSE(OpenContourAlongLine(-20, 1, 20, 1, o, kSnap));
    EXPECT_EQ(o, lens);
    Outline path;
    EXPECT_FALSE(OpenContourAtPoint(lens, 0, path));
    EXPECT_TRUE(path.empty());
}

TEST(ContourOpen, NothingMoreOpensWhileAnOpenPathExists)
{
    Outline o = Join({Rect(0, 0, 100, 100), {geotest::On(300, 0, kPointContourStart), geotest::On(400, 0)}});
    const Outline before = o;
    EXPECT_FALSE(OpenContourAlongLine(50, 200, 50, 50, o, kSnap));
    EXPECT_EQ(o, before);
}

} // namespace
