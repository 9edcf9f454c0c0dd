// The contour commands: the outline operations on small contours (points and flags),
// the commands on an edit window given by a fake (one undo step for an edit, none for
// a selection, nothing when there is nothing to act on), the clamping of mirror and
// centring at the edge of the coordinate space, and every command on every glyph of
// IPAex Gothic, saved and checked with ots-sanitize.

#include "commands/contourcommands.h"

#include "document/contourops.h"
#include "document/kanveldoc.h"
#include "editview/selectionops.h"
#include "editview/selectiontransform.h"
#include "framework/commandids.h"
#include "geometry/contourpath.h"
#include "platform/host.h"

#include "commandtestutil.h"
#include "fakehost.h"
#include "fontwritechecks.h"
#include "ipafonts.h"
#include "pointlists.h"
#include "testenv.h"
#include "require.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using commandtest::ExpectWellFormed;
using commandtest::Glyph;
using commandtest::kOn;
using commandtest::kSel;
using commandtest::SelectAll;
using pointlists::Square;

std::vector<CGlyphPoint> Concat(std::initializer_list<std::vector<CGlyphPoint>> parts)
{
    std::vector<CGlyphPoint> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The filled area (non-zero winding) of all contours together, in font-unit cells, by
// the program's own region code.
int64_t RegionArea(const std::vector<CGlyphPoint>& points)
{
    KvRegion all;
    int first = 0;
    for (int i = 0; i < int(points.size()); ++i) {
        if (points[size_t(i)].IsContourEnd()) {
            all = all.United(CreateContourRegion(points, first, i));
            first = i + 1;
        }
    }
    return all.Area();
}

// A contour of four curves whose control points lie beyond the square 0..1000, so
// that each side's extreme lies on a curve (at (500, 1250), (500, -250), (-250, 500)
// and (1250, 500)), not at an on-curve point.
std::vector<CGlyphPoint> Bulge()
{
    return Glyph({{{0, 0}, {-500, 500, 0}, {0, 1000}, {500, 1500, 0}, {1000, 1000}, {1500, 500, 0}, {1000, 0},
                   {500, -500, 0}}});
}

}   // namespace

// --- Outline operations ----------------------------------------------------------------------

TEST(ContourOps, ReverseKeepsTheStartAndMovesTheEndFlag)
{
    std::vector<CGlyphPoint> points = Concat({Square(0, 0, 10, 10), Glyph({{{0, 0}, {1, 5, kSel}, {2, 0}, {3, 3, 0}}})});
    const std::vector<CGlyphPoint> before = points;
    ASSERT_TRUE(ReverseContourAt(points, 6));
    // The second contour 4, 5, 6, 7 becomes 4, 7, 6, 5.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(points[size_t(i)], before[size_t(i)]);
    const int order[] = {4, 7, 6, 5};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const CGlyphPoint& got = points[size_t(4 + k)];
        const CGlyphPoint& was = before[size_t(order[k])];
        EXPECT_EQ(got.x, was.x);
        EXPECT_EQ(got.y, was.y);
        // On-curve and selection travel with the point; the end flag is the position's.
        EXPECT_EQ(got.flags & (kOn | kSel), was.flags & (kOn | kSel));
    }
    ExpectWellFormed(points);
    EXPECT_EQ(RegionArea(points), RegionArea(before));
}

TEST(ContourOps, CommandsOnAContourBeingDrawnDoNothing)
{
    const std::vector<CGlyphPoint> open = Concat({Square(0, 0, 10, 10), Glyph({{{20, 20}, {30, 20}, {30, 30}}}, true)});
    for (int target : {5, 6, -1, 7, 100}) {
        SCOPED_TRACE(target);
        std::vector<CGlyphPoint> points = open;
        EXPECT_FALSE(ClosedContourAt(points, target));
        EXPECT_FALSE(ReverseContourAt(points, target));
        EXPECT_FALSE(DeleteContourAt(points, target));
        EXPECT_FALSE(SelectContourAt(points, target));
        EXPECT_EQ(points, open);
    }
}

TEST(ContourOps, DeleteAndSelectTakeTheWholeContourOfTheTarget)
{
    const std::vector<CGlyphPoint> glyph = Concat({Square(0, 0, 10, 10), Square(20, 20, 30, 30), Square(40, 40, 50, 50)});
    std::vector<CGlyphPoint> points = glyph;
    ASSERT_TRUE(DeleteContourAt(points, 6));
    EXPECT_EQ(points, Concat({Square(0, 0, 10, 10), Square(40, 40, 50, 50)}));

    points = glyph;
    points[0].flags |= kSel;   // an existing selection stays
    ASSERT_TRUE(SelectContourAt(points, 9));
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ((points[i].flags & kSel) != 0, i == 0 || (i >= 8 && i <= 11)) << i;
}

TEST(ContourOps, ExtremePointsAreAddedOnCurvesOnlyAndWhereAsked)
{
    struct Case {
        const char* what;
        std::vector<KvExtremeSide> sides;
    };
    using S = KvExtremeSide;
    const Case cases[] = {
        {"top", {S::Top}},
        {"bottom", {S::Bottom}},
        {"left", {S::Left}},
        {"right", {S::Right}},
        {"all four", {S::Top, S::Bottom, S::Left, S::Right}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CGlyphPoint> points = Bulge();
        const std::vector<CGlyphPoint> before = points;
        ASSERT_TRUE(AddContourExtremePoints(points, 2, c.sides));
        ExpectWellFormed(points);
        EXPECT_EQ(points.size(), before.size() + 2 * c.sides.size());
        for (KvExtremeSide side : c.sides) {
            // The extreme of the side is now an on-curve point at the curve's extremum.
            const QPoint want = side == S::Top      ? QPoint(500, 1250)
                                : side == S::Bottom ? QPoint(500, -250)
                                : side == S::Left   ? QPoint(-250, 500)
                                                    : QPoint(1250, 500);
            const bool found = std::any_of(points.begin(), points.end(), [&](const CGlyphPoint& p) {
                return p.IsOnCurve() && p.x == want.x() && p.y == want.y();
            });
            EXPECT_TRUE(found) << want.x() << "," << want.y();
        }
        // The outline keeps its shape (within the rounding of the new points).
        EXPECT_NEAR(double(RegionArea(points)), double(RegionArea(before)), 0.002 * double(RegionArea(before)));
        // A second run finds nothing more to add.
        std::vector<CGlyphPoint> again = points;
        EXPECT_FALSE(AddContourExtremePoints(again, 2, c.sides));
        EXPECT_EQ(again, points);
    }
}

TEST(ContourOps, TheClickChoosesByMeanDistanceWalkingPastTheCandidatesEnd)
{
    const QPoint click(500, 500);
    const std::vector<CGlyphPoint> big = Square(0, 0, 1000, 1000);
    const std::vector<CGlyphPoint> near = Glyph({{{505, 505}, {515, 505}, {510, 512}}});   // does not hold the click
    const std::vector<CGlyphPoint> middle = Square(200, 200, 800, 800);
    const std::vector<CGlyphPoint> small = Square(400, 400, 600, 600);

    // Alone, the smaller of two nested contours is nearer on average.
    EXPECT_EQ(ContourUnderPoint(Concat({big, small}), click), 4);
    EXPECT_EQ(ContourUnderPoint(Concat({small, big}), click), 0);
    // The big contour's walk takes in the points of the tiny contour after it, which
    // lowers its mean below that of the middle contour: the outer one is chosen.
    EXPECT_EQ(ContourUnderPoint(Concat({big, near, middle}), click), 0);
    // Outside every contour, and in an open contour only: nothing.
    EXPECT_FALSE(ContourUnderPoint(Concat({big, small}), QPoint(2000, 2000)));
    EXPECT_FALSE(ContourUnderPoint(Glyph({{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}}, true), click));
    EXPECT_TRUE(IsInsideClosedContour(Concat({big, small}), click));
    EXPECT_FALSE(IsInsideClosedContour(Concat({near}), click));

    std::vector<CGlyphPoint> points = Concat({big, small});
    points[0].flags |= kSel;   // replaced, not extended
    ASSERT_TRUE(SelectOnlyContour(points, 4));
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ((points[i].flags & kSel) != 0, i >= 4) << i;
    EXPECT_FALSE(SelectOnlyContour(points, 5));   // not a contour start
}

TEST(ContourOps, MirrorTakesWholeContoursOnlyAndClampsAtTheEdge)
{
    std::vector<CGlyphPoint> points = Concat({Square(0, 0, 100, 200, kSel), Square(300, 0, 400, 100)});
    points[4].flags |= kSel;   // part of the second contour only
    const std::vector<CGlyphPoint> before = points;
    ASSERT_TRUE(MirrorFullySelectedContours(points, QPoint(150, 0), true));
    // x → 300 - x, then reversed from the same start: (300,0), (200,0), (200,200), (300,200).
    const std::vector<CGlyphPoint> want = Glyph({{{300, 0, uint16_t(kOn | kSel)}, {200, 0, uint16_t(kOn | kSel)},
                                                  {200, 200, uint16_t(kOn | kSel)}, {300, 200, uint16_t(kOn | kSel)}}});
    EXPECT_EQ(std::vector<CGlyphPoint>(points.begin(), points.begin() + 4), want);
    EXPECT_EQ(std::vector<CGlyphPoint>(points.begin() + 4, points.end()),
              std::vector<CGlyphPoint>(before.begin() + 4, before.end()));
    // Still clockwise: the same sense as before.
    EXPECT_EQ(GetContourOrientation(points, 0, 3), GetContourOrientation(before, 0, 3));

    // Vertical mirror about y = 30000 of a point at -10000 lands at 70000: clamped to
    // 32767 (a 16-bit wrap would give 4464).
    std::vector<CGlyphPoint> edge = Square(0, -10000, 10, 10, kSel);
    ASSERT_TRUE(MirrorFullySelectedContours(edge, QPoint(0, 30000), false));
    EXPECT_EQ(std::count_if(edge.begin(), edge.end(), [](const CGlyphPoint& p) { return p.y == 32767; }), 4);

    std::vector<CGlyphPoint> none = Square(0, 0, 10, 10);
    EXPECT_FALSE(MirrorFullySelectedContours(none, QPoint(0, 0), true));
}

TEST(ContourOps, CentringOffsetHalvesAsStoredAndClampsTheMove)
{
    std::vector<CGlyphPoint> points = Glyph({{{-3, 10, uint16_t(kOn | kSel)}, {0, 20, uint16_t(kOn | kSel)}, {5, 5}}});
    // Advance 1001 → 500 (unsigned halving); the box -3..0 has the centre -1 (toward
    // zero); vertically (10 + 20) / 2 = 15 against (880 - 120) / 2 = 380.
    const auto offset = CenteringOffset(points, 1001, 880, 120);
    ASSERT_TRUE(offset);
    EXPECT_EQ(*offset, QPoint(501, 365));
    MoveSelectedPointsBy(points, *offset, true, false);
    EXPECT_EQ(points[0].x, 498);
    EXPECT_EQ(points[0].y, 10);   // vertical not asked for
    EXPECT_EQ(points[2].x, 5);    // unselected

    // A far selection: the offset is wider than 16 bits and the point stops at the edge.
    std::vector<CGlyphPoint> far = Glyph({{{-32768, 0, uint16_t(kOn | kSel)}, {0, 5}, {5, 5}}});
    const auto wide = CenteringOffset(far, 65535, 0, 0);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->x(), 32767 + 32768);
    MoveSelectedPointsBy(far, *wide, true, true);
    EXPECT_EQ(far[0].x, 32767);   // a 16-bit wrap would give -1

    EXPECT_FALSE(CenteringOffset(Square(0, 0, 1, 1), 100, 10, 10));
}

// --- Commands on an edit window --------------------------------------------------------------

TEST(ContourCommands, EditsTakeOneUndoStepAndNothingWhenThereIsNothingToDo)
{
    FakeActiveEdit edit;
    const std::vector<CGlyphPoint> glyph = Concat({Square(0, 0, 10, 10), Square(20, 20, 30, 30)});

    struct Case {
        const char* what;
        std::function<void(KvActiveEdit&, const KvContourClick&)> command;
        size_t pointsAfter;
    };
    using S = KvExtremeSide;
    const Case cases[] = {
        {"delete", OnContourDelete, 4},
        {"reverse", OnContourReverse, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit.SetPoints(glyph);
        c.command(edit, {5, {}});
        EXPECT_EQ(edit.Points().size(), c.pointsAfter);
        EXPECT_EQ(edit.m_snapshots, 1);
        EXPECT_EQ(edit.ViewData().m_nUndoPos, 1);
        EXPECT_TRUE(edit.Char().m_bModified);
        ExpectWellFormed(edit.Points());
        // A target outside the glyph: nothing at all.
        edit.SetPoints(glyph);
        edit.Char().m_bModified = 0;
        c.command(edit, {99, {}});
        EXPECT_EQ(edit.Points(), glyph);
        EXPECT_EQ(edit.m_snapshots, 0);
        EXPECT_FALSE(edit.Char().m_bModified);
    }

    // Extreme points on a contour whose extremes are already on-curve: nothing.
    edit.SetPoints(glyph);
    edit.Char().m_bModified = 0;
    OnContourAddExtremes(edit, {1, {}}, {S::Top, S::Bottom, S::Left, S::Right});
    EXPECT_EQ(edit.Points(), glyph);
    EXPECT_EQ(edit.m_snapshots, 0);
    EXPECT_FALSE(edit.Char().m_bModified);
    // On curves: one step for all four sides.
    edit.SetPoints(Bulge());
    OnContourAddExtremes(edit, {0, {}}, {S::Top, S::Bottom, S::Left, S::Right});
    EXPECT_GT(edit.Points().size(), Bulge().size());
    EXPECT_EQ(edit.m_snapshots, 1);
    ExpectWellFormed(edit.Points());
}

TEST(ContourCommands, SelectingContoursTakesNoUndoStepAndRecentres)
{
    FakeActiveEdit edit;
    edit.SetPoints(Concat({Square(0, 0, 1000, 1000), Square(400, 400, 600, 600)}));
    edit.Points()[0].flags |= kSel;
    OnContourSelect(edit, {5, {}});
    EXPECT_EQ(edit.m_snapshots, 0);
    EXPECT_TRUE(edit.ViewData().m_bSelBoxValid);
    EXPECT_EQ(edit.ViewData().m_nTransformCenterX, 300);   // box 0..600
    EXPECT_EQ(edit.m_gridCommits, 1);

    EXPECT_TRUE(CanSelectContourAtClick(edit, {-1, QPoint(500, 500)}));
    EXPECT_FALSE(CanSelectContourAtClick(edit, {-1, QPoint(1500, 500)}));
    OnSelectContourAtClick(edit, {-1, QPoint(500, 500)});
    EXPECT_EQ(edit.m_snapshots, 0);
    for (size_t i = 0; i < edit.Points().size(); ++i)
        EXPECT_EQ((edit.Points()[i].flags & kSel) != 0, i >= 4) << i;
    EXPECT_EQ(edit.ViewData().m_nTransformCenterX, 500);

    // With a floating piece the command is not offered.
    edit.ViewData().m_arrDragPoints = Square(0, 0, 5, 5);
    EXPECT_FALSE(CanSelectContourAtClick(edit, {-1, QPoint(500, 500)}));
}

TEST(ContourCommands, MirrorIsOneStepAboutTheCentreAndKeepsTheBox)
{
    FakeActiveEdit edit;
    edit.SetPoints(Concat({Square(0, 0, 100, 200, kSel), Square(300, 0, 400, 100)}));
    EXPECT_FALSE(CanMirror(edit));   // the box is not valid yet
    KvSelectionEditor(edit.ViewData()).UpdateSelectionBox(true);
    ASSERT_TRUE(CanMirror(edit));
    edit.ViewData().m_nTransformCenterX = 150;
    OnMirror(edit, true);
    EXPECT_EQ(edit.m_snapshots, 1);
    EXPECT_EQ(edit.ViewData().m_nSelLeft, 200);
    EXPECT_EQ(edit.ViewData().m_nSelRight, 300);
    EXPECT_EQ(edit.ViewData().m_nTransformCenterX, 150);   // not recentred

    // A partly selected contour only: nothing mirrored, nothing recorded.
    edit.SetPoints(Concat({Square(0, 0, 100, 200), Square(300, 0, 400, 100)}));
    edit.Points()[0].flags |= kSel;
    OnMirror(edit, false);
    EXPECT_EQ(edit.m_snapshots, 0);
}

TEST(ContourCommands, CentringUsesTheAdvanceAndTheVerticalMetricsItIsKeyedOn)
{
    FakeActiveEdit edit;
    CKanvelDoc& doc = edit.m_doc;
    doc.m_maxp.numGlyphs = 1;
    doc.m_hmtx.hMetrics = {{1001, 0}};
    doc.m_nAscent = 880;
    doc.m_nDescent = 120;
    edit.SetPoints(Square(10, 100, 20, 300, kSel));
    edit.Char().m_nGlyphIndex = 0;
    edit.Char().m_bVertMetricsLock = 1;
    EXPECT_TRUE(CanCenter(edit));

    CenterSelection(edit, true, false);
    EXPECT_EQ(edit.Points()[0].x, 10 + 485);   // box centre 15 to 1001 / 2 = 500
    EXPECT_EQ(edit.Points()[0].y, 100);
    EXPECT_EQ(edit.m_snapshots, 1);
    EXPECT_EQ(edit.ViewData().m_nTransformCenterX, 500);   // recentred on the new box

    // Centred horizontally but not vertically: the horizontal command moves nothing
    // and still records a step.
    const std::vector<CGlyphPoint> centred = edit.Points();
    CenterSelection(edit, true, false);
    EXPECT_EQ(edit.Points(), centred);
    EXPECT_EQ(edit.m_snapshots, 2);

    // Vertically: the font's metrics (locked) give (880 - 120) / 2 = 380 for the box
    // centre 200; the character's own pair is used once unlocked.
    CenterSelection(edit, false, true);
    EXPECT_EQ(edit.Points()[0].y, 100 + 180);
    edit.Char().m_bVertMetricsLock = 0;
    edit.Char().m_nVertTop = 1000;
    edit.Char().m_nVertBottom = 0;
    CenterSelection(edit, false, true);
    EXPECT_EQ(edit.Points()[0].y, 280 + (500 - 380));

    // Centred both ways: nothing at all.
    const int before = edit.m_snapshots;
    CenterSelection(edit, true, true);
    EXPECT_EQ(edit.m_snapshots, before);

    KvSelectionOps::SelectNone(edit.Points());
    EXPECT_FALSE(CanCenter(edit));
}

TEST(ContourCommands, BoundCommandsFollowTheProvidersAndAreOffWithoutAWindow)
{
    FakeActiveEdit* current = nullptr;
    KvContourClick click;
    KvContourCommands commands([&]() -> std::unique_ptr<KvActiveEdit> {
        if (!current)
            return nullptr;
        return current->Handle();
    }, [&] { return click; });

    KvCmdUI reverse(kvcmd::kContourReverse);
    ASSERT_TRUE(commands.OnUpdate(reverse));
    EXPECT_FALSE(reverse.IsEnabled());   // no edit window

    FakeActiveEdit edit;
    current = &edit;
    edit.SetPoints(Concat({Square(0, 0, 10, 10), Glyph({{{20, 20}, {30, 20}}}, true)}));
    click.targetPoint = 4;   // in the contour being drawn
    KvCmdUI open(kvcmd::kContourReverse);
    commands.OnUpdate(open);
    EXPECT_FALSE(open.IsEnabled());
    click.targetPoint = 1;
    KvCmdUI closed(kvcmd::kContourReverse);
    commands.OnUpdate(closed);
    EXPECT_TRUE(closed.IsEnabled());
    ASSERT_TRUE(commands.OnCommand(kvcmd::kContourReverse));
    EXPECT_EQ(edit.Points()[1].x, 10);
    EXPECT_EQ(edit.Points()[1].y, 0);
    EXPECT_EQ(edit.m_snapshots, 1);
}

// --- Real glyphs -----------------------------------------------------------------------------

namespace {

using ipafonts::kIpaexGothic;

// Loads the glyph into the document's editing state 0 as an edit window would hold it.
void LoadGlyph(FakeActiveEdit& edit, uint16_t glyph)
{
    CKanvelDoc& doc = edit.m_doc;
    std::vector<CGlyphPoint> points;
    doc.ReadGlyphOfIndex(points, glyph, doc.m_fontFile.Reader());
    CCharData& c = edit.Char();
    c.m_nGlyphIndex = glyph;
    c.m_bVertMetricsLock = 1;
    edit.SetPoints(std::move(points));
}

}   // namespace

TEST(ContourCommandsOnIpaGlyphs, ReverseAndExtremesKeepTheAreaOfRealGlyphs)
{
    KV_REQUIRE(QFileInfo::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
    FakeHost host;
    FakeActiveEdit edit;
    ASSERT_TRUE(edit.m_doc.OnOpenDocument(kIpaexGothic));
    // 永, あ and O: straight stems, curves and a hole.
    for (uint32_t code : {0x6C38u, 0x3042u, 0x004Fu}) {
        SCOPED_TRACE(code);
        const uint16_t glyph = edit.m_doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, false);
        LoadGlyph(edit, glyph);
        const std::vector<CGlyphPoint> original = edit.Points();
        ASSERT_FALSE(original.empty());
        const int64_t area = RegionArea(original);

        OnContourReverse(edit, {0, {}});
        ExpectWellFormed(edit.Points());
        EXPECT_EQ(edit.m_snapshots, 1);
        // The first contour turns the other way: its own region is the same.
        const int firstEnd = FindContourEnd(original, 0);
        EXPECT_EQ(CreateContourRegion(edit.Points(), 0, firstEnd), CreateContourRegion(original, 0, firstEnd));
        OnContourReverse(edit, {0, {}});
        EXPECT_EQ(edit.Points(), original);   // twice: back as it was

        OnContourAddExtremes(edit, {0, {}},
                             {KvExtremeSide::Top, KvExtremeSide::Bottom, KvExtremeSide::Left, KvExtremeSide::Right});
        ExpectWellFormed(edit.Points());
        EXPECT_NEAR(double(RegionArea(edit.Points())), double(area), 0.01 * double(area));
    }
}

TEST(ContourCommandsOnIpaGlyphs, EveryCommandOnEveryGlyphSavesAFontOtsAccepts)
{
    KV_REQUIRE(QFileInfo::exists(kIpaexGothic) && fontwrite::CheckersInstalled()) << "IPAex Gothic or ots-sanitize is not installed";
    FakeHost host;
    FakeActiveEdit edit;
    CKanvelDoc& doc = edit.m_doc;
    ASSERT_TRUE(doc.OnOpenDocument(kIpaexGothic));
    using S = KvExtremeSide;
    size_t changed = 0;
    for (uint32_t g = 0; g < doc.m_maxp.numGlyphs; g += testenv::kRealFontGlyphStep) {
        LoadGlyph(edit, uint16_t(g));
        if (edit.Points().empty())
            continue;
        std::vector<CGlyphPoint>& points = edit.Points();
        // Select all, then each command in turn on the same outline; every contour's
        // first point stands for the right click of the popup commands.
        SelectAll(points);
        KvSelectionEditor(edit.ViewData()).UpdateSelectionBox(true);
        const uint16_t glyph = uint16_t(g);
        const auto every = [&](auto command) {
            for (int i = 0; i < int(points.size()); i = FindContourEnd(points, i) + 1) {
                command(KvContourClick{i, {}});
                if (FindContourEnd(points, i) < 0)
                    break;
            }
        };
        every([&](const KvContourClick& c) { OnContourAddExtremes(edit, c, {S::Top, S::Bottom, S::Left, S::Right}); });
        every([&](const KvContourClick& c) { OnContourReverse(edit, c); });
        every([&](const KvContourClick& c) { OnContourSelect(edit, c); });
        OnMirror(edit, true);
        OnMirror(edit, false);
        CenterSelection(edit, true, false);
        CenterSelection(edit, false, true);
        KvSelectionEditor(edit.ViewData()).UpdateSelectionBox(true);
        OnSelectContourAtClick(edit, {-1, QPoint(edit.ViewData().m_nTransformCenterX,
                                                 edit.ViewData().m_nTransformCenterY)});
        if (g % 7 == 0)
            OnContourDelete(edit, {0, {}});
        ASSERT_NO_FATAL_FAILURE(ExpectWellFormed(points)) << "glyph " << g;
        // Into the glyph store, as an edit window commits its glyph.
        CCharTblData& record = doc.m_arrCharTbl[glyph];
        record.m_arrPoints = points;
        record.m_bLoaded = 1;
        record.m_bModified = 1;
        ++changed;
    }
    ASSERT_GT(changed, 1000u);
    const QString out = testenv::MakeTempDir(QStringLiteral("contourcmds")) + QStringLiteral("/ipaexg-edited.ttf");
    ASSERT_TRUE(doc.DoSave(out, false)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    const fontwrite::OtsResult ots = fontwrite::RunOts(out);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;
}
