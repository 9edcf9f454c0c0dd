// The backdrop's geometry: the grid step (an unusable stored step included), the grid
// lines of a visible range, the background's target, the one-bit shrink that keeps
// black, and the placement of the template character, upright and vertical.

#include "editview/backdroplayout.h"

#include "platform/installedfonts.h"

#include <QByteArray>

#include <gtest/gtest.h>

TEST(BackdropLayout, GridSpacingNeverGetsDenserThanTheMinimum)
{
    struct Case {
        const char* what;
        int32_t gridSize;
        double zoom;
        bool adjust;
        int32_t minPixels;
        int64_t spacing;
    };
    const Case cases[] = {
        {"wide enough as it is", 4, 2.0, true, 8, 4},
        {"doubled", 4, 1.0, true, 8, 8},
        {"the smallest multiple reaching the minimum", 4, 0.3, true, 8, 28},
        {"without adjusting, every line", 1, 0.12, false, 8, 1},
        {"a stored step of 0 is the default step", 0, 2.0, false, 8, 4},
        {"a negative step is the default step", -3, 2.0, false, 8, 4},
        {"a step of 0 with adjusting ends", 0, 0.3, true, 8, 28},
        {"tiny zoom, large minimum: found directly", 1, 0.0075, true, 1000, 133334},
        {"no zoom yet", 5, 0.0, true, 8, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GridSpacing(c.gridSize, c.zoom, c.adjust, c.minPixels), c.spacing);
    }
}

TEST(BackdropLayout, GridLinesLieStrictlyInsideTheRangeFromTheOriginOut)
{
    // Logical −10 … 21 at zoom 2 is font units −5 … 10.5: lines at 0, 4, 8 and −4.
    EXPECT_EQ(GridLinePositions(4, 2.0, -10, 21), (std::vector<int32_t>{0, 8, 16, -8}));
    // A line on the range's edge is outside it.
    EXPECT_EQ(GridLinePositions(4, 2.0, -8, 16), (std::vector<int32_t>{0, 8}));
    // A range far from the origin starts where it is, not at the origin.
    const std::vector<int32_t> far = GridLinePositions(10, 1.0, 100000, 100031);
    EXPECT_EQ(far, (std::vector<int32_t>{100010, 100020, 100030}));
    EXPECT_TRUE(GridLinePositions(0, 1.0, 0, 100).empty());
    EXPECT_TRUE(GridLinePositions(4, 0.0, 0, 100).empty());
}

TEST(BackdropLayout, BackgroundCoversTheAdvanceBoxFromAscentToDescent)
{
    EXPECT_EQ(BackgroundTarget(880, 120, 1000, 0.5), (KvLogicalSpan{0, 439, 500, -500}));
    EXPECT_EQ(BackgroundTarget(1802, 246, 2048, 0.25), (KvLogicalSpan{0, 450, 512, -512}));
    EXPECT_EQ(BackgroundTarget(880, 120, 0, 0.5).width, 0);
}

TEST(BackdropLayout, AOneBitPictureKeepsItsBlackWhenShrunk)
{
    QImage mono(8, 8, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0);
    mono.setPixel(5, 3, 1);   // one black pixel
    const QImage small = ShrinkKeepingBlack(mono, QSize(2, -2));
    ASSERT_EQ(small.size(), QSize(2, 2));
    EXPECT_EQ(small.pixel(1, 0) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(small.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(small.pixel(0, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(small.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
    // Growing: left to the painter; one axis shrinks, the other keeps its pixels.
    EXPECT_EQ(ShrinkKeepingBlack(mono, QSize(16, 16)).size(), QSize(8, 8));
    const QImage narrow = ShrinkKeepingBlack(mono, QSize(1, 20));
    ASSERT_EQ(narrow.size(), QSize(1, 8));
    EXPECT_EQ(narrow.pixel(0, 3) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(narrow.pixel(0, 4) & 0xFFFFFF, 0xFFFFFFu);
    // Colour pictures are left as they are.
    QImage colour(8, 8, QImage::Format_RGB32);
    colour.fill(Qt::red);
    EXPECT_EQ(ShrinkKeepingBlack(colour, QSize(2, 2)).size(), QSize(8, 8));
}

TEST(BackdropLayout, TemplateCharacterPlacement)
{
    // Upright: the template's em scaled to the glyph's, on the origin.
    const KvTemplatePlacement h = TemplatePlacement(2048, 1000, false, 120, 880, 0.5);
    EXPECT_DOUBLE_EQ(h.scale, 2.048);
    EXPECT_EQ(h.shiftX, 0);
    EXPECT_EQ(h.shiftY, 0);

    // Vertical form: the text's origin (1024·120)/1000 = 122 units right of the origin
    // at the top line; the glyph stands with its descent side on that line and its em
    // top (880 template units) at the top line.
    const KvTemplatePlacement v = TemplatePlacement(1024, 1000, true, 120, 880, 1.0);
    EXPECT_EQ(v.shiftX, 122 - 123);
    EXPECT_EQ(v.shiftY, 880 - 901);
    EXPECT_EQ(int(std::lround(880 * v.scale)) + v.shiftY, 880);   // the em top lands on the top line
    EXPECT_EQ(int(std::lround(120 * v.scale)) + v.shiftX, 122);   // the descent side on the origin line

    // A font that gives no descent: 144/1024 of its em.
    const KvTemplatePlacement f = TemplatePlacement(1000, 1000, true, std::nullopt, 900, 1.0);
    EXPECT_EQ(f.shiftX, 140 - 140);
    EXPECT_EQ(f.shiftY, 900 - 860);
}

TEST(BackdropLayout, TypographicDescentComesFromTheOs2Table)
{
    QByteArray os2(78, '\0');
    os2[70] = char(0xFF);
    os2[71] = char(0x0A);   // −246
    EXPECT_EQ(TypoDescentFromOs2(os2), 246);
    EXPECT_EQ(TypoDescentFromOs2(os2.left(71)), std::nullopt);
    EXPECT_EQ(TypoDescentFromOs2(QByteArray()), std::nullopt);
}

TEST(BackdropLayout, InstalledOutlinesBecomeContoursOrNothing)
{
    KvGlyphOutline outline;
    outline.points = {{0, 0, KvOutlinePoint::OnCurve},   {0, 100, KvOutlinePoint::Quadratic},
                      {100, 100, KvOutlinePoint::OnCurve}, {200, 0, KvOutlinePoint::OnCurve},
                      {300, 0, KvOutlinePoint::OnCurve},   {250, 80, KvOutlinePoint::OnCurve}};
    outline.contourEnds = {2, 5};
    const std::vector<CGlyphPoint> pts = TemplateOutlinePoints(outline);
    ASSERT_EQ(pts.size(), 6u);
    EXPECT_EQ(pts[0].flags, kPointOnCurve | kPointContourStart);
    EXPECT_EQ(pts[1].flags, 0);
    EXPECT_EQ(pts[2].flags, kPointOnCurve | kPointContourEnd);
    EXPECT_EQ(pts[3].flags, kPointOnCurve | kPointContourStart);
    EXPECT_EQ(pts[5].flags, kPointOnCurve | kPointContourEnd);

    KvGlyphOutline cubic = outline;
    cubic.points[1].kind = KvOutlinePoint::Cubic;
    EXPECT_TRUE(TemplateOutlinePoints(cubic).empty());
    KvGlyphOutline damaged = outline;
    damaged.contourEnds = {2, 9};   // past the points
    EXPECT_TRUE(TemplateOutlinePoints(damaged).empty());
}
