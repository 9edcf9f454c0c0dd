// Point and contour edits on small outlines: conversions between on-curve and
// off-curve points (menu and popup forms), reversal, duplicate removal, contour
// starts, points added in the middle of a segment or by coordinates, and bold and
// thin. Each case gives the points and flags the edit must leave.

#include "document/contourops.h"
#include "document/kanveldoc.h"
#include "document/pointedits.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "platform/exceptions.h"
#include "pointlists.h"
#include "require.h"
#include "testenv.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

constexpr uint16_t L = kPointSelected;

using pointlists::E;
using pointlists::O;
using pointlists::P;
using pointlists::Pts;
using pointlists::S;
using pointlists::Show;

// Every contour: one start on its first point, one end on its last, the start
// on-curve, at least three points.
void ExpectWellFormed(const std::vector<CGlyphPoint>& points)
{
    size_t first = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].IsContourStart(), i == first) << "point " << i << ": " << Show(points);
        if (i == first) {
            EXPECT_TRUE(points[i].IsOnCurve()) << "start " << i << ": " << Show(points);
        }
        if (points[i].IsContourEnd()) {
            EXPECT_GE(i - first + 1, 3u) << Show(points);
            first = i + 1;
        }
    }
    EXPECT_EQ(first, points.size()) << Show(points);
}

// A clockwise square of side 100 (y up), every point selected.
std::vector<CGlyphPoint> Square(uint16_t extra = L)
{
    const auto f = [extra](int flags) { return uint16_t(flags | extra); };
    return Pts({{0, 0, f(S | O)}, {0, 100, f(O)}, {100, 100, f(O)}, {100, 0, f(E | O)}});
}

}   // namespace

TEST(PointConversion, MenuFormsKeepContourStartsOnCurve)
{
    std::vector<CGlyphPoint> points = Square();
    ASSERT_TRUE(ConvertSelectedToOffCurve(points));
    EXPECT_EQ(Show(points), Show(Pts({{0, 0, S | O | L}, {0, 100, L}, {100, 100, L}, {100, 0, E | L}})));
    EXPECT_FALSE(ConvertSelectedToOffCurve(points));
    ASSERT_TRUE(ConvertSelectedToOnCurve(points));
    EXPECT_EQ(points, Square());
    EXPECT_FALSE(ConvertSelectedToOnCurve(points));
}

TEST(PointConversion, PopupFormsActOnTheTargetOrTheSelection)
{
    struct Case {
        const char* what;
        std::vector<CGlyphPoint> in;
        int target;
        bool toOff;
        bool enabled;
        std::vector<CGlyphPoint> out;
    };
    const std::vector<Case> cases = {
        {"unselected on-curve target alone, and alone selected", Pts({{0, 0, S | O}, {0, 100, O | L}, {100, 100, O}, {100, 0, E | O}}),
         2, true, true, Pts({{0, 0, S | O}, {0, 100, O}, {100, 100, L}, {100, 0, E | O}})},
        {"selected target converts the selection, the start stays", Pts({{0, 0, S | O | L}, {0, 100, O | L}, {100, 100, O}, {100, 0, E | O | L}}),
         1, true, true, Pts({{0, 0, S | O | L}, {0, 100, L}, {100, 100, O}, {100, 0, E | L}})},
        {"a start hands its start to the next on-curve point", Pts({{0, 0, S | O}, {0, 100, 0}, {100, 100, O}, {100, 0, E | O}}),
         0, true, true, Pts({{100, 100, S | O}, {100, 0, O}, {0, 0, L}, {0, 100, E}})},
        {"a start followed only by off-curve points stays", Pts({{0, 0, S | O}, {0, 100, 0}, {100, 100, 0}, {100, 0, E}}),
         0, true, false, Pts({{0, 0, S | O}, {0, 100, 0}, {100, 100, 0}, {100, 0, E}})},
        {"unselected off-curve target to on-curve", Pts({{0, 0, S | O}, {0, 100, L}, {100, 100, 0}, {100, 0, E | O}}),
         2, false, true, Pts({{0, 0, S | O}, {0, 100, 0}, {100, 100, O | L}, {100, 0, E | O}})},
        {"on-curve target to on-curve: nothing", Pts({{0, 0, S | O}, {0, 100, 0}, {100, 100, O}, {100, 0, E | O}}),
         2, false, false, Pts({{0, 0, S | O}, {0, 100, 0}, {100, 100, O}, {100, 0, E | O}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CGlyphPoint> points = c.in;
        if (c.toOff) {
            EXPECT_EQ(CanConvertTargetToOffCurve(points, c.target), c.enabled);
            EXPECT_EQ(ConvertTargetToOffCurve(points, c.target), c.enabled);
        } else {
            EXPECT_EQ(CanConvertTargetToOnCurve(points, c.target), c.enabled);
            EXPECT_EQ(ConvertTargetToOnCurve(points, c.target), c.enabled);
        }
        EXPECT_EQ(Show(points), Show(c.out));
        ExpectWellFormed(points);
    }
    std::vector<CGlyphPoint> points = Square();
    EXPECT_FALSE(CanConvertTargetToOffCurve(points, 4));
    EXPECT_THROW(ConvertTargetToOffCurve(points, 4), InvalidArgumentException);
    EXPECT_THROW(ConvertTargetToOnCurve(points, -1), InvalidArgumentException);
}

TEST(ReverseContours, TraversesTheSamePointsBackwardsFromTheSameStart)
{
    // A (start), B, C, D (end) becomes A, D, C, B; the second contour is not selected.
    std::vector<CGlyphPoint> points = Pts({{0, 0, S | O | L}, {0, 10, L}, {10, 10, O | L}, {10, 0, E | L},
                                           {50, 50, S | O}, {50, 60, O}, {60, 50, E | O}});
    ASSERT_TRUE(ReverseContours(points, true));
    EXPECT_EQ(Show(points), Show(Pts({{0, 0, S | O | L}, {10, 0, L}, {10, 10, O | L}, {0, 10, E | L},
                                      {50, 50, S | O}, {50, 60, O}, {60, 50, E | O}})));
    ASSERT_TRUE(ReverseContours(points, false));
    EXPECT_EQ(Show(points), Show(Pts({{0, 0, S | O | L}, {0, 10, L}, {10, 10, O | L}, {10, 0, E | L},
                                      {50, 50, S | O}, {60, 50, O}, {50, 60, E | O}})));
    // A contour being drawn is never reversed: it has no end to turn round.
    std::vector<CGlyphPoint> open = Pts({{0, 0, S | O | L}, {0, 10, O | L}, {10, 10, O | L}});
    EXPECT_FALSE(ReverseContours(open, false));
}

TEST(DeleteDuplicates, OnlyFullySelectedContoursLoseTheirDuplicates)
{
    // Closing point at the start's place: removed, the end flag moves back.
    std::vector<CGlyphPoint> closing = Pts({{0, 0, S | O | L}, {0, 100, O | L}, {100, 100, O | L}, {0, 0, E | O | L}});
    ASSERT_TRUE(DeleteDuplicatesOfSelectedContours(closing));
    EXPECT_EQ(Show(closing), Show(Pts({{0, 0, S | O | L}, {0, 100, O | L}, {100, 100, E | O | L}})));
    // Two points: the contour goes.
    std::vector<CGlyphPoint> two = Pts({{0, 0, S | O | L}, {0, 100, E | O | L}, {5, 5, S | O}, {5, 50, O}, {50, 5, E | O}});
    ASSERT_TRUE(DeleteDuplicatesOfSelectedContours(two));
    EXPECT_EQ(Show(two), Show(Pts({{5, 5, S | O}, {5, 50, O}, {50, 5, E | O}})));
    // Partly selected: left alone.
    std::vector<CGlyphPoint> partly = Pts({{0, 0, S | O | L}, {0, 100, O}, {0, 100, O | L}, {100, 100, O | L}, {100, 0, E | O | L}});
    EXPECT_FALSE(DeleteDuplicatesOfSelectedContours(partly));
}

TEST(ContourStart, RotatesAClosedContourOnlyAtAnOnCurvePoint)
{
    std::vector<CGlyphPoint> points = Pts({{9, 9, S | O}, {9, 19, O}, {19, 9, E | O},
                                           {0, 0, S | O}, {0, 100, 0}, {100, 100, O}, {100, 0, E | O}});
    EXPECT_FALSE(CanMakeContourStart(points, 3));   // already the start
    EXPECT_FALSE(CanMakeContourStart(points, 4));   // off-curve
    ASSERT_TRUE(CanMakeContourStart(points, 5));
    ASSERT_TRUE(MakeContourStart(points, 5));
    EXPECT_EQ(Show(points), Show(Pts({{9, 9, S | O}, {9, 19, O}, {19, 9, E | O},
                                      {100, 100, S | O}, {100, 0, O}, {0, 0, O}, {0, 100, E}})));
    // A point of the contour being drawn cannot start it.
    std::vector<CGlyphPoint> open = Pts({{0, 0, S | O}, {0, 100, O}, {100, 100, O}});
    EXPECT_FALSE(CanMakeContourStart(open, 1));
    EXPECT_FALSE(MakeContourStart(open, 1));
}

TEST(InsertMidpoint, SplitsTheSegmentEndingAtTheTarget)
{
    struct Case {
        const char* what;
        int target;
        bool onCurve;
        int at;
        std::vector<CGlyphPoint> out;
    };
    // The start's segment is the closing one, from the end back to the start.
    const std::vector<Case> cases = {
        {"inside", 2, true, 2, Pts({{-3, -3, S | O}, {-3, 100, O}, {48, 100, O | L}, {100, 100, O}, {100, -3, E | O}})},
        {"off-curve, truncating toward zero", 1, false, 1,
         Pts({{-3, -3, S | O}, {-3, 48, L}, {-3, 100, O}, {100, 100, O}, {100, -3, E | O}})},
        {"at the start: a new end", 0, true, 4,
         Pts({{-3, -3, S | O}, {-3, 100, O}, {100, 100, O}, {100, -3, O}, {48, -3, E | O | L}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CGlyphPoint> points = Pts({{-3, -3, S | O | L}, {-3, 100, O}, {100, 100, O}, {100, -3, E | O}});
        EXPECT_EQ(InsertMidpoint(points, c.target, c.onCurve), c.at);
        EXPECT_EQ(Show(points), Show(c.out));
        ExpectWellFormed(points);
    }
    // (-3 + 0) / 2 is -1: truncated, not floored.
    std::vector<CGlyphPoint> points = Pts({{-3, 0, S | O}, {0, 0, O}, {0, 9, E | O}});
    ASSERT_EQ(InsertMidpoint(points, 1, true), 1);
    EXPECT_EQ(points[1].x, -1);
    // The start of a contour being drawn has no closing segment.
    std::vector<CGlyphPoint> open = Pts({{0, 0, S | O}, {0, 100, O}});
    EXPECT_EQ(InsertMidpoint(open, 0, true), -1);
    EXPECT_EQ(open.size(), 2u);
}

TEST(AddPoint, PlansEachCaseAndAppliesIt)
{
    struct Case {
        const char* what;
        std::vector<CGlyphPoint> in;
        KvAddPointCase kind;
        bool disableEnd, disableOff, endChecked;
        bool offCurve, end;   // the answer
        std::vector<CGlyphPoint> out;
    };
    const std::vector<Case> cases = {
        {"empty glyph: a new contour", {}, KvAddPointCase::NewContour, true, true, false, false, false,
         Pts({{7, 8, S | O}})},
        {"closed glyph, nothing selected: a new contour", Square(0), KvAddPointCase::NewContour, true, true, false, true,
         true, Pts({{0, 0, S | O}, {0, 100, O}, {100, 100, O}, {100, 0, E | O}, {7, 8, S | O}})},
        {"open contour of one point: cannot end yet", Pts({{0, 0, S | O}}), KvAddPointCase::ContinueOpen, true, false,
         false, true, true, Pts({{0, 0, S | O}, {7, 8, 0}})},
        {"open contour of two points ends", Pts({{0, 0, S | O}, {0, 9, O}}), KvAddPointCase::ContinueOpen, false, false,
         false, false, true, Pts({{0, 0, S | O}, {0, 9, O}, {7, 8, E | O}})},
        {"before a selected inner point", Pts({{0, 0, S | O}, {0, 100, O | L}, {100, 100, O}, {100, 0, E | O}}),
         KvAddPointCase::InsertBefore, true, false, false, true, false,
         Pts({{0, 0, S | O}, {7, 8, 0}, {0, 100, O | L}, {100, 100, O}, {100, 0, E | O}})},
        // Before a selected contour start the point becomes the previous contour's new
        // end: that contour's old end gives up its flag, so no end is left without a
        // contour of its own.
        {"before a selected contour start", Pts({{0, 0, S | O}, {0, 9, O}, {9, 9, E | O}, {50, 50, S | O | L}, {50, 60, O}, {60, 50, E | O}}),
         KvAddPointCase::InsertBefore, true, false, true, false, true,
         Pts({{0, 0, S | O}, {0, 9, O}, {9, 9, O}, {7, 8, E | O}, {50, 50, S | O | L}, {50, 60, O}, {60, 50, E | O}})},
        {"first selected point is point 0: refused", Square(), KvAddPointCase::Refused, false, false, false, false, false,
         Square()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CGlyphPoint> points = c.in;
        const KvAddPointPlan plan = PlanAddPoint(points);
        EXPECT_EQ(plan.kind, c.kind);
        if (c.kind != KvAddPointCase::Refused) {
            EXPECT_EQ(plan.disableContourEnd, c.disableEnd);
            EXPECT_EQ(plan.disableOffCurve, c.disableOff);
            EXPECT_EQ(plan.contourEnd, c.endChecked);
        }
        const int at = ApplyAddPoint(points, plan, 7, 8, c.offCurve, c.end);
        EXPECT_EQ(at < 0, c.kind == KvAddPointCase::Refused);
        EXPECT_EQ(Show(points), Show(c.out));
    }
}

TEST(BoldThin, SquareGrowsAndShrinksAboutItsCentre)
{
    struct Case {
        int amount;
        bool bold;
        int lo, hi;
    };
    for (const Case& c : {Case{1, true, -1, 101}, Case{1, false, 1, 99}, Case{9, true, -9, 109}, Case{9, false, 9, 91}}) {
        SCOPED_TRACE(c.amount * (c.bold ? 1 : -1));
        std::vector<CGlyphPoint> points = Square();
        ASSERT_TRUE(ThickenSelection(points, c.amount, c.bold));
        EXPECT_EQ(Show(points), Show(Pts({{c.lo, c.lo, S | O | L}, {c.lo, c.hi, O | L}, {c.hi, c.hi, O | L},
                                          {c.hi, c.lo, E | O | L}})));
    }
    // A counter-clockwise hole grows thinner under bold: its points move inward.
    std::vector<CGlyphPoint> hole = Pts({{0, 0, S | O | L}, {100, 0, O | L}, {100, 100, O | L}, {0, 100, E | O | L}});
    ASSERT_TRUE(ThickenSelection(hole, 2, true));
    EXPECT_EQ(Show(hole), Show(Pts({{2, 2, S | O | L}, {98, 2, O | L}, {98, 98, O | L}, {2, 98, E | O | L}})));
}

TEST(BoldThin, OnlySelectedPointsMoveEachByItsOwnEdges)
{
    // One corner selected: it alone moves.
    std::vector<CGlyphPoint> points = Square(0);
    points[2].flags |= L;
    ASSERT_TRUE(ThickenSelection(points, 3, true));
    EXPECT_EQ(Show(points), Show(Pts({{0, 0, S | O}, {0, 100, O}, {103, 103, O | L}, {100, 0, E | O}})));
    // A point between collinear edges moves along the outgoing edge's normal.
    std::vector<CGlyphPoint> line = Pts({{0, 0, S | O}, {0, 50, O | L}, {0, 100, O}, {100, 100, O}, {100, 0, E | O}});
    ASSERT_TRUE(ThickenSelection(line, 4, true));
    EXPECT_EQ(line[1], CGlyphPoint(int16_t(-4), int16_t(50), uint16_t(O | L)));
    // Two points: nothing to do.
    std::vector<CGlyphPoint> two = Pts({{0, 0, S | O | L}, {0, 100, E | O | L}});
    EXPECT_FALSE(ThickenSelection(two, 1, true));
    // A very sharp spike is held near its point instead of shooting away: its tip goes
    // up by ten times the amount, not the 9000 units where the shifted edges cross.
    std::vector<CGlyphPoint> spike = Pts({{0, 0, S | O | L}, {1, 1000, O | L}, {2, 0, E | O | L}});
    ASSERT_TRUE(ThickenSelection(spike, 9, true));
    EXPECT_EQ(spike[1], CGlyphPoint(int16_t(1), int16_t(1090), uint16_t(O | L)));
    // Coordinates at the ends of the 16-bit range: differences do not wrap.
    std::vector<CGlyphPoint> wide = Pts({{-32000, -32000, S | O | L}, {-32000, 32000, O | L}, {32000, 32000, O | L},
                                         {32000, -32000, E | O | L}});
    ASSERT_TRUE(ThickenSelection(wide, 5, true));
    EXPECT_EQ(Show(wide), Show(Pts({{-32005, -32005, S | O | L}, {-32005, 32005, O | L}, {32005, 32005, O | L},
                                    {32005, -32005, E | O | L}})));
}

// One corner at a time, by the corner rule: x of the crossing rounded first and y taken
// on the outgoing edge at that x; a vertical edge's x and parallel edges truncated.
TEST(BoldThin, CornersMoveByTheCornerRule)
{
    using XY = std::pair<int, int>;
    struct Case {
        const char* what;
        XY prev, cur, next;
        int amount;   // negative: thin
        XY moved;
    };
    const Case cases[] = {
        {"right angle, bold", {0, 0}, {0, 100}, {100, 100}, 1, {-1, 101}},
        {"right angle, thin", {0, 0}, {0, 100}, {100, 100}, -1, {1, 99}},
        {"slanted, bold", {0, 0}, {100, 30}, {130, 130}, 3, {98, 34}},
        {"slanted, thin", {0, 0}, {100, 30}, {130, 130}, -3, {102, 26}},
        // The crossing lies at (82.59, 52.06): y is taken at x = 83, not rounded from 52.06.
        {"y on the outgoing edge at the rounded x", {0, 0}, {85, 50}, {138, 185}, 3, {83, 53}},
        {"acute corner", {0, 0}, {100, 37}, {20, 150}, 3, {95, 39}},
        {"incoming edge vertical", {0, 0}, {0, 100}, {100, 133}, 3, {-3, 102}},
        {"incoming edge vertical, thin", {100, 0}, {100, 100}, {0, 133}, -3, {103, 102}},
        {"outgoing edge vertical", {0, 0}, {70, 100}, {70, 300}, 3, {67, 101}},
        // Shifted by (-2.4, 1.8) along the normal: truncated, not rounded.
        {"parallel slanted edges, bold", {0, 0}, {30, 40}, {60, 80}, 3, {27, 41}},
        {"parallel slanted edges, thin", {0, 0}, {30, 40}, {60, 80}, -3, {32, 38}},
        {"both edges vertical", {0, 0}, {0, 50}, {0, 100}, 4, {-4, 50}},
        // sin(pi) is not quite 0: the point keeps its x of 4.
        {"parallel edges running left", {10, 0}, {4, 0}, {0, 0}, 3, {4, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CGlyphPoint prev(int16_t(c.prev.first), int16_t(c.prev.second), O);
        const CGlyphPoint cur(int16_t(c.cur.first), int16_t(c.cur.second), uint16_t(O | L));
        const CGlyphPoint next(int16_t(c.next.first), int16_t(c.next.second), O);
        const CGlyphPoint moved = c.amount > 0 ? ThickenPoint(prev, cur, next, c.amount)
                                               : ThinPoint(prev, cur, next, -c.amount);
        EXPECT_EQ(XY(moved.x, moved.y), c.moved);
        EXPECT_EQ(moved.flags, cur.flags);
    }
}

// あ of IPAex Gothic, every point selected, at amount 3: each point where the corner rule
// puts it, as boldthin_oracle.py computes it from fontTools' reading of the font.
TEST(BoldThin, RealGlyphFollowsTheCornerRule)
{
    using XY = std::pair<int, int>;
    const QString font = ipafonts::kIpaexGothic;
    KV_REQUIRE(QFile::exists(font)) << "IPAex Gothic is not installed";
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(font));
    std::vector<CGlyphPoint> glyph;
    doc.ReadGlyph(glyph, 0x3042, 0, 3, false, doc.m_fontFile.Reader());
    ASSERT_EQ(glyph.size(), 84u);
    for (CGlyphPoint& p : glyph)
        p.flags |= L;

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {testenv::SourceDir() + QStringLiteral("/tests/document/boldthin_oracle.py"), font,
                  QStringLiteral("0x3042"), QStringLiteral("3")});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), qsizetype(glyph.size()));

    std::vector<CGlyphPoint> bold = glyph, thin = glyph;
    ASSERT_TRUE(ThickenSelection(bold, 3, true));
    ASSERT_TRUE(ThickenSelection(thin, 3, false));
    for (size_t i = 0; i < glyph.size(); ++i) {
        const QList<QByteArray> v = lines[qsizetype(i)].split(' ');
        ASSERT_EQ(v.size(), 4);
        EXPECT_EQ(XY(bold[i].x, bold[i].y), XY(v[0].toInt(), v[1].toInt())) << "bold, point " << i;
        EXPECT_EQ(XY(thin[i].x, thin[i].y), XY(v[2].toInt(), v[3].toInt())) << "thin, point " << i;
    }
}
