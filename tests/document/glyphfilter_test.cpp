// The outline side of a filter run: which contours are sent and how, the result
// check, the unpacking, and a real filter on a window-less document's work glyph
// (the batch copy's run), where a short contour must cost no other contour and a
// contour that begins off the curve must keep its shape.

#include "fakehost.h"
#include "testenv.h"

#include "document/glyphfilter.h"
#include "document/kanveldoc.h"
#include "document/newfont.h"
#include "document/templatefonts.h"
#include "platform/pluginlibrary.h"
#include "require.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Each point's flags are given as one OR-ed value, so a single point can open a contour, lie on
// the curve and be selected at once.
CGlyphPoint FilterPt(int32_t x, int32_t y, int32_t flags)
{
    return CGlyphPoint(x, y, flags);
}

// A point without kFO is a control point off the curve. A contour runs from a kFS point to the
// next kFE point, and one with no kFE is still being drawn.
constexpr uint16_t kFS = kPointContourStart, kFE = kPointContourEnd, kFO = kPointOnCurve, kFL = kPointSelected;

} // namespace

TEST(GlyphFilterPacking, EveryCompleteContourIsSentAndShortOrUnfinishedOnesAreKept)
{
    // A triangle, a contour of two points, another triangle, and a contour being drawn.
    const std::vector<CGlyphPoint> glyph{FilterPt(0, 0, kFS | kFO), FilterPt(10, 0, kFO | kFL), FilterPt(5, 10, kFE),
                                         FilterPt(0, 0, kFS), FilterPt(1, 1, kFE | kFO),
                                         FilterPt(20, 0, kFS | kFO), FilterPt(30, 0, kFO), FilterPt(25, 10, kFE | kFO),
                                         FilterPt(50, 50, kFS | kFO), FilterPt(60, 60, kFO)};
    // Of the ten points, the two triangles are sent (3 + 3 = 6), while the closed two-point
    // contour and the open one are held back (2 + 2 = 4). Passing true carries the selection
    // along.
    const KvFilterPacking packing = PackFilterOutline(glyph, true);
    ASSERT_EQ(packing.sent.size(), 6u);
    EXPECT_EQ(packing.sent[0].flags, FLT_PT_START | FLT_PT_ONCURVE);
    EXPECT_EQ(packing.sent[1].flags, FLT_PT_ONCURVE | FLT_PT_SELECTED);
    // The triangle's last point is off the curve and only closes the contour. The sent form has no
    // end flag, as the next start implies it, so nothing is left to set.
    EXPECT_EQ(packing.sent[2].flags, 0);
    EXPECT_EQ(packing.sent[3].flags, FLT_PT_START | FLT_PT_ONCURVE);
    // x = 20 is the start of the second triangle, so the sent contours lie next to each other with
    // no gap for the one held back.
    EXPECT_EQ(packing.sent[3].x, 20);
    ASSERT_EQ(packing.kept.size(), 4u);
    EXPECT_EQ(packing.kept[0].x, 0);
    // Held-back points keep the document's own flags, including the contour end, so they can be
    // put back as they are.
    EXPECT_EQ(packing.kept[1].flags, kFE | kFO);
    EXPECT_EQ(packing.kept[3].x, 60);
    EXPECT_EQ(PackFilterPoints(glyph, false)[1].flags, FLT_PT_ONCURVE);
    EXPECT_TRUE(PackFilterPoints({}, true).empty());
}

TEST(GlyphFilterPacking, ContoursAreRotatedToBeginOnTheCurve)
{
    struct Case {
        const char* label;
        std::vector<CGlyphPoint> in;
        std::vector<CGlyphPoint> out;
    };
    // The start and end flags belong to the position, not the point: after a rotation the old
    // start (5, 9) carries the end and (0, 0) loses it. With no on-curve point, one is added
    // halfway between the last and first, here (10, -10) and (0, 0), giving (5, -5), and the
    // contour grows by one point.
    const Case cases[] = {
        {"a start on the curve stays",
         {FilterPt(0, 0, kFS | kFO), FilterPt(5, 9, 0), FilterPt(10, 0, kFE | kFO)},
         {FilterPt(0, 0, kFS | kFO), FilterPt(5, 9, 0), FilterPt(10, 0, kFE | kFO)}},
        {"an off-curve start moves to the first on-curve point",
         {FilterPt(5, 9, kFS), FilterPt(10, 0, kFO | kFL), FilterPt(0, 0, kFE | kFO)},
         {FilterPt(10, 0, kFS | kFO | kFL), FilterPt(0, 0, kFO), FilterPt(5, 9, kFE)}},
        {"no on-curve point: the implied midpoint of the last and first begins it",
         {FilterPt(0, 0, kFS), FilterPt(10, 10, 0), FilterPt(20, 0, 0), FilterPt(10, -10, kFE)},
         {FilterPt(5, -5, kFS | kFO), FilterPt(0, 0, 0), FilterPt(10, 10, 0), FilterPt(20, 0, 0), FilterPt(10, -10, kFE)}},
        {"an unfinished contour is left alone",
         {FilterPt(5, 9, kFS), FilterPt(10, 0, kFO)},
         {FilterPt(5, 9, kFS), FilterPt(10, 0, kFO)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(RotateContoursToOnCurveStart(c.in), c.out);
    }
}

TEST(GlyphFilterPacking, ResultsAreCheckedAndUnpacked)
{
    // Coordinates merely count up, so the outcome of each case depends on the flags and the number
    // of points.
    auto R = [](std::initializer_list<uint16_t> flags) {
        std::vector<FLT_POINT> r;
        int16_t i = 0;
        for (uint16_t f : flags)
            r.push_back(FLT_POINT{i, i, f}), ++i;
        return r;
    };
    const uint16_t S = FLT_PT_START, O = FLT_PT_ONCURVE;
    struct Case {
        const char* label;
        std::vector<FLT_POINT> result;
        bool usable;
    };
    // A contour's length is the distance from its start to the next start or to the end of the
    // array, and one contour under three points rejects the whole result, wherever it stands.
    const Case cases[] = {
        {"three points", R({S | O, O, 0}), true},
        {"two points", R({S | O, O}), false},
        {"first contour of one point", R({S | O, S | O, O, O}), false},
        {"two triangles", R({S | O, O, O, S | O, 0, O}), true},
        {"last contour of two points", R({S | O, O, O, S | O, O}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsFilterResultUsable(c.result.data(), int(c.result.size())), c.usable);
    }
    EXPECT_FALSE(IsFilterResultUsable(nullptr, 0));

    // The second start flag is at index 3, so unpacking has to put contour ends on index 2, just
    // before it, and on index 5, the last point.
    const std::vector<FLT_POINT> two = R({0, O | FLT_PT_SELECTED, 0, S, O, O});
    const std::vector<CGlyphPoint> points = UnpackFilterPoints(two.data(), int(two.size()), true);
    ASSERT_EQ(points.size(), 6u);
    // The first point starts a contour on the curve whatever it says.
    EXPECT_EQ(points[0].flags, kPointContourStart | kPointOnCurve);
    EXPECT_EQ(points[1].flags, kPointOnCurve | kPointSelected);
    EXPECT_EQ(points[2].flags, kPointContourEnd);
    EXPECT_EQ(points[3].flags, kPointContourStart | kPointOnCurve);
    EXPECT_EQ(points[5].flags, kPointOnCurve | kPointContourEnd);
    EXPECT_EQ(UnpackFilterPoints(two.data(), int(two.size()), false)[1].flags, kPointOnCurve);
}

TEST(GlyphFilterPacking, TheWorkGlyphKeepsItsShortContourAndEveryContourBehindIt)
{
    FakeHost host;
    const QString bold = testenv::BinaryDir() + QStringLiteral("/Filter/bold.so");
    KV_REQUIRE(QFileInfo::exists(bold)) << "the bold filter is not built";
    SetProgramFolderForTemplates(testenv::BinaryDir());
    CKanvelDoc doc;
    KvNewFontSettings settings;
    ASSERT_TRUE(doc.CreateNewFont(settings));
    SetProgramFolderForTemplates(QString());
    doc.LoadCharToWorkView(0x3042, 0, kCodeTypeUnicode, false);
    // This is a reference into the document's view, so the points set here are the filter's input
    // and the same vector holds its output afterwards.
    CCharData& chr = doc.m_arrViewData[0].m_charData;
    // Two squares with a two-point contour between them; the second square begins on
    // a control point.
    chr.m_arrPoints = {FilterPt(100, 100, kFS | kFO), FilterPt(100, 400, kFO | kFL), FilterPt(400, 400, kFO), FilterPt(400, 100, kFE | kFO),
                       FilterPt(0, 0, kFS | kFO), FilterPt(9, 9, kFE | kFO),
                       FilterPt(600, 250, kFS), FilterPt(600, 400, kFO), FilterPt(900, 400, kFO), FilterPt(900, 100, kFO),
                       FilterPt(600, 100, kFE | kFO)};
    PluginLibrary library(bold);
    ASSERT_TRUE(library.IsLoaded());
    // Initialize() hands back the plug-in's entry point, which the second pair of parentheses
    // calls. It has to report a nonzero value before the filter is run.
    ASSERT_NE(library.Initialize()(kFilterInitializeVersion, kFilterInitializeScale), 0);
    EXPECT_EQ(doc.ApplyFilterToWorkGlyph(library), 1);
    library.Shutdown()();

    const std::vector<CGlyphPoint>& after = chr.m_arrPoints;
    int contours = 0;
    for (const CGlyphPoint& p : after)
        contours += p.IsContourStart() ? 1 : 0;
    EXPECT_EQ(contours, 3);
    // The short contour comes last, as it was.
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[after.size() - 2], FilterPt(0, 0, kFS | kFO));
    EXPECT_EQ(after.back(), FilterPt(9, 9, kFE | kFO));
    // Both squares were made bolder: the outline reaches past both boxes.
    int16_t x0, y0, x1, y1;
    // The last two points are left out because the short contour begins at (0, 0), which alone
    // would make x0 smaller than 100 even if the squares had not changed.
    ASSERT_TRUE(GetOutlineBounds(std::vector<CGlyphPoint>(after.begin(), after.end() - 2), x0, y0, x1, y1));
    EXPECT_LT(x0, 100);
    EXPECT_GT(x1, 900);
    // The batch run never leaves a point selected.
    for (const CGlyphPoint& p : after)
        EXPECT_FALSE(p.IsSelected());
}
