// Glyphs drawn into table cells: agreement with FreeType's rendering of the same
// outline at the same scale, an empty em box, contours that start off-curve, and an
// unfinished contour.

#include "chartable/glyphoutlinedraw.h"
#include "document/kanveldoc.h"
#include "fakehost.h"
#include "freetypeface.h"
#include "framework/screendpi.h"
#include "ipafonts.h"
#include "require.h"

#include <QFile>
#include <QImage>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

using ipafonts::kIpaexGothic;

QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Coverage 0..255 of every pixel of a black-on-white picture.
std::vector<uint8_t> Coverage(const QImage& image)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            out.push_back(uint8_t(255 - qGray(image.pixel(x, y))));
    }
    return out;
}

// FreeType's rendering of the glyph at the cell's scale and place: the outline
// filled, and with a pen also its border stroked by FreeType's stroker with half the
// pen width each side (butt ends, mitred corners), laid over the fill.
std::vector<uint8_t> FreeTypeCell(uint16_t glyph, double x, double y, int ascent, double f, QSize size, bool pen)
{
    const size_t count = size_t(size.width()) * size_t(size.height());
    std::vector<uint8_t> pixels(count, 0);
    FreeTypeFace ft(kIpaexGothic, 0);
    FT_Outline* outline = ft.LoadOutline(glyph);
    if (!outline) {
        ADD_FAILURE() << "FreeType cannot load the glyph";
        return pixels;
    }
    for (int i = 0; i < outline->n_points; ++i) {
        const double px = x + outline->points[i].x * f;
        const double py = size.height() - (y + ascent * f) + outline->points[i].y * f;
        outline->points[i].x = FT_Pos(std::lround(px * 64));
        outline->points[i].y = FT_Pos(std::lround(py * 64));
    }
    EXPECT_TRUE(ft.Render(outline, size, pixels));
    if (pen) {
        FT_Stroker stroker = nullptr;
        FT_Glyph border = nullptr;
        EXPECT_EQ(FT_Stroker_New(ft.library(), &stroker), 0);
        FT_Stroker_Set(stroker, 32, FT_STROKER_LINECAP_BUTT, FT_STROKER_LINEJOIN_MITER_VARIABLE, 0x20000);
        EXPECT_EQ(FT_Get_Glyph(ft.face()->glyph, &border), 0);
        EXPECT_EQ(FT_Glyph_Stroke(&border, stroker, 1), 0);
        std::vector<uint8_t> stroke(count, 0);
        EXPECT_TRUE(ft.Render(&reinterpret_cast<FT_OutlineGlyph>(border)->outline, size, stroke));
        for (size_t i = 0; i < count; ++i)
            pixels[i] = uint8_t(pixels[i] + stroke[i] - (pixels[i] * stroke[i] + 127) / 255);
        FT_Done_Glyph(border);
        FT_Stroker_Done(stroker);
    }
    return pixels;
}

// The share of pixels on which two renderings agree whether they are inked (at half
// coverage).
double Agreement(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t same = 0;
    for (size_t i = 0; i < a.size(); ++i)
        same += (a[i] >= 128) == (b[i] >= 128) ? 1 : 0;
    return double(same) / double(std::max<size_t>(1, a.size()));
}

TEST(GlyphCell, AgreesWithFreeType)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(kIpaexGothic));
    const BinaryReader file = doc.m_fontFile.Reader();
    KvGlyphRasterizer rasterizer;
    double worstPen = 1, worstFill = 1;
    for (uint32_t code : {0x3042u, 0x6F22u, 0x9B31u, 0x0041u, 0x0067u, 0x3001u}) {
        for (int size : {24, 37, 64, 120}) {
            std::vector<CGlyphPoint> points;
            doc.ReadGlyph(points, code, 0, kCodeTypeUnicode, false, file);
            ASSERT_FALSE(points.empty());
            const uint16_t glyph = doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, false);
            // The glyph as the table reads it stands at its side bearing; FreeType's
            // raw outline must stand at the same place.
            const int16_t lsb = doc.GetLeftSideBearing(glyph);
            int minX = points[0].x;
            for (const CGlyphPoint& p : points)
                minX = std::min<int>(minX, p.x);
            ASSERT_EQ(minX, lsb);
            // The cell as the table draws it: a white square with the glyph in black.
            QImage image = Blank(size + 4, size + 4);
            {
                KvCanvas canvas(image);
                canvas.SetYUp(false);
                DrawGlyphOutline(canvas, points, 2, 2, doc.m_nAscent, doc.m_nDescent, size, 0);
            }
            const double f = GlyphCellScale(doc.m_nAscent, doc.m_nDescent, size);
            const double withPen = Agreement(Coverage(image), FreeTypeCell(glyph, 2, 2, doc.m_nAscent, f, image.size(), true));
            EXPECT_GE(withPen, 0.99) << std::hex << code << std::dec << " at " << size;
            worstPen = std::min(worstPen, withPen);
            // The fill alone against FreeType's plain outline.
            KvGlyphMask mask;
            rasterizer.Render(points, 2, 2 + doc.m_nAscent * f, f, 0, {0, 0, size + 4, size + 4}, mask);
            std::vector<uint8_t> fill(size_t(size + 4) * size_t(size + 4), 0);
            for (int r = 0; r < mask.height; ++r) {
                for (int c = 0; c < mask.width; ++c)
                    fill[size_t(r + mask.top) * size_t(size + 4) + size_t(c + mask.left)] = mask.alpha[size_t(r * mask.width + c)];
            }
            const double plain = Agreement(fill, FreeTypeCell(glyph, 2, 2, doc.m_nAscent, f, image.size(), false));
            EXPECT_GE(plain, 0.995) << "fill " << std::hex << code << std::dec << " at " << size;
            worstFill = std::min(worstFill, plain);
        }
    }
    RecordProperty("worst_agreement_with_pen", QString::number(worstPen, 'f', 4).toStdString());
    RecordProperty("worst_agreement_fill", QString::number(worstFill, 'f', 4).toStdString());
    std::printf("worst agreement with FreeType: %.4f with the pen, %.4f fill only\n", worstPen, worstFill);
}

std::vector<CGlyphPoint> Square(std::initializer_list<std::pair<QPoint, bool>> pts)
{
    std::vector<CGlyphPoint> out;
    for (const auto& [p, on] : pts)
        out.emplace_back(int16_t(p.x()), int16_t(p.y()), uint16_t(on ? kPointOnCurve : 0));
    out.front().flags |= kPointContourStart;
    out.back().flags |= kPointContourEnd;
    return out;
}

// The largest difference of grey between two pictures of one size; the stroke's
// anti-aliasing may differ by a shade where a closed figure starts.
int MaxDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            most = std::max(most, std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))));
    }
    return most;
}

QImage Draw(const std::vector<CGlyphPoint>& points, int ascent = 800, int descent = 200)
{
    QImage image = Blank(104, 104);
    KvCanvas canvas(image);
    canvas.SetYUp(false);
    DrawGlyphOutline(canvas, points, 2, 2, ascent, descent, 100, 0);
    return image;
}

// The mask a table keeps for a glyph, made at (0, 0) and drawn moved onto a cell,
// gives the pixels of the glyph drawn straight into it.
TEST(GlyphCell, KeptMaskMatchesDirectDrawing)
{
    const auto points = Square({{{100, -150}, true}, {{100, 700}, false}, {{700, 860}, true}, {{1100, 0}, true}});
    const QImage direct = Draw(points);
    QImage viaMask = Blank(104, 104);
    {
        KvGlyphRasterizer rasterizer;
        KvGlyphMask mask;
        RenderGlyphCellMask(rasterizer, points, 0, 0, 800, 200, 100, mask);
        EXPECT_GT(mask.left + mask.width, 100);   // the glyph reaches out of its square, into the margin
        KvCanvas canvas(viaMask);
        DrawGlyphMask(canvas, mask, 2, 2, QRect(), 0);
    }
    EXPECT_LE(MaxDifference(direct, viaMask), 1);
    EXPECT_NE(direct, Blank(104, 104));
    // The clip holds.
    QImage clipped = Blank(104, 104);
    {
        KvCanvas canvas(clipped);
        DrawGlyphOutline(canvas, points, 2, 2, 800, 200, 100, 0, QRect(0, 0, 50, 104));
    }
    EXPECT_EQ(clipped.copy(50, 0, 54, 104), Blank(54, 104));
    EXPECT_EQ(clipped.copy(0, 0, 50, 104), direct.copy(0, 0, 50, 104));
}

TEST(GlyphCell, EmptyEmBoxDrawsNothing)
{
    const auto points = Square({{{100, 0}, true}, {{100, 700}, true}, {{700, 700}, true}, {{700, 0}, true}});
    EXPECT_EQ(GlyphCellScale(0, 0, 100), 0.0);
    EXPECT_EQ(GlyphCellScale(300, -300, 100), 0.0);
    KvGlyphRasterizer rasterizer;
    KvGlyphMask mask;
    RenderGlyphCellMask(rasterizer, points, 0, 0, 0, 0, 100, mask);
    EXPECT_TRUE(mask.empty());
    EXPECT_EQ(Draw(points, 0, 0), Blank(104, 104));
    EXPECT_NE(Draw(points), Blank(104, 104));
}

TEST(GlyphCell, ContourStartingOffCurveIsTheSameShape)
{
    // One rounded shape written from an on-curve start, from an off-curve start after
    // an on-curve last point, and with only off-curve points around the start.
    const auto onStart = Square({{{100, 0}, true}, {{100, 700}, false}, {{700, 700}, true}, {{700, 0}, true}});
    const auto offStart = Square({{{100, 700}, false}, {{700, 700}, true}, {{700, 0}, true}, {{100, 0}, true}});
    EXPECT_EQ(Draw(offStart), Draw(onStart));
    const auto midOn = Square({{{100, 0}, false}, {{100, 700}, false}, {{700, 700}, false}, {{700, 0}, false}});
    const auto midOff = Square({{{100, 700}, false}, {{700, 700}, false}, {{700, 0}, false}, {{100, 0}, false}});
    EXPECT_LE(MaxDifference(Draw(midOff), Draw(midOn)), 8);
    // After another contour: nothing joins the two.
    auto two = Square({{{800, 800}, true}, {{800, 900}, true}, {{900, 900}, true}, {{900, 800}, true}});
    auto other = two;
    two.insert(two.end(), offStart.begin(), offStart.end());
    QImage separate = Draw(other);
    {
        KvCanvas canvas(separate);
        canvas.SetYUp(false);
        DrawGlyphOutline(canvas, onStart, 2, 2, 800, 200, 100, 0);
    }
    EXPECT_EQ(Draw(two), separate);
}

TEST(GlyphCell, UnfinishedContourIsStrokedOnly)
{
    auto open = Square({{{100, 0}, true}, {{100, 700}, true}, {{700, 700}, true}, {{700, 0}, true}});
    open.back().flags &= ~kPointContourEnd;
    const QImage image = Draw(open);
    // The middle of the square stays white; its left edge is inked.
    EXPECT_EQ(image.pixel(42, 60), QColor(Qt::white).rgb());
    EXPECT_LT(qGray(image.pixel(11, 60)), 200);
    // Closed, the same points are filled.
    EXPECT_LT(qGray(Draw(Square({{{100, 0}, true}, {{100, 700}, true}, {{700, 700}, true}, {{700, 0}, true}})).pixel(42, 60)), 10);
}

// The scale puts the ascent line on the square's top and the descent line a margin
// of 2 pixels twice above its bottom: 1000 units in 96 pixels.
TEST(GlyphCell, AscentAndDescentLinesLandOnTheMargins)
{
    EXPECT_DOUBLE_EQ(GlyphCellScale(800, 200, 100), 0.096);
    KvGlyphRasterizer rasterizer;
    KvGlyphMask mask;
    rasterizer.Render(Square({{{0, 800}, true}, {{0, -200}, true}, {{500, -200}, true}, {{500, 800}, true}}), 0,
                      2 + 800 * 0.096, 0.096, 0, {0, 0, 200, 200}, mask);
    ASSERT_FALSE(mask.empty());
    int firstRow = -1, lastRow = -1;
    for (int r = 0; r < mask.height; ++r) {
        if (mask.alpha[size_t(r * mask.width + 10)] == 255) {
            if (firstRow < 0)
                firstRow = mask.top + r;
            lastRow = mask.top + r;
        }
    }
    EXPECT_EQ(firstRow, 2);
    EXPECT_EQ(lastRow, 97);
}

// The scanline fill against areas worked out by hand.
TEST(GlyphRaster, CoverageIsTheAreaInsideEachPixel)
{
    KvGlyphRasterizer r;
    KvGlyphMask m;
    auto alphaAt = [&](int x, int y) -> int {
        if (x < m.left || y < m.top || x >= m.left + m.width || y >= m.top + m.height)
            return 0;
        return m.alpha[size_t((y - m.top) * m.width + (x - m.left))];
    };
    const KvPixelRect all{0, 0, 10, 10};
    // A square from 1.5 to 4.5: quarter pixels at the corners, halves on the sides.
    const KvGlyphRasterizer::Figure square{{1.5, 1.5, 4.5, 1.5, 4.5, 4.5, 1.5, 4.5}, true};
    r.RenderFigures({square}, 0, all, m);
    EXPECT_EQ(alphaAt(1, 1), 64);
    EXPECT_EQ(alphaAt(2, 1), 128);
    EXPECT_EQ(alphaAt(2, 2), 255);
    EXPECT_EQ(alphaAt(4, 4), 64);
    EXPECT_EQ(alphaAt(5, 5), 0);
    // Either direction fills; the same square twice stays full inside and empty
    // outside (non-zero winding); a square inside running the other way is a hole.
    const KvGlyphRasterizer::Figure reversed{{1.5, 1.5, 1.5, 4.5, 4.5, 4.5, 4.5, 1.5}, true};
    KvGlyphMask back;
    r.RenderFigures({reversed}, 0, all, back);
    EXPECT_EQ(back.alpha, m.alpha);
    r.RenderFigures({square, square}, 0, all, m);
    EXPECT_EQ(alphaAt(3, 3), 255);
    EXPECT_EQ(alphaAt(5, 5), 0);
    EXPECT_EQ(alphaAt(1, 1), 128);   // a partly covered pixel counts each coat
    const KvGlyphRasterizer::Figure outer{{0, 0, 8, 0, 8, 8, 0, 8}, true};
    const KvGlyphRasterizer::Figure hole{{2, 2, 2, 6, 6, 6, 6, 2}, true};
    r.RenderFigures({outer, hole}, 0, all, m);
    EXPECT_EQ(alphaAt(1, 1), 255);
    EXPECT_EQ(alphaAt(3, 3), 0);
    EXPECT_EQ(alphaAt(7, 7), 255);
    // A slanted triangle: the coverage adds up to its area (18 pixels).
    r.RenderFigures({{{0.3, 0.2, 6.3, 0.2, 0.3, 6.2}, true}}, 0, all, m);
    double sum = 0;
    for (uint8_t a : m.alpha)
        sum += a / 255.0;
    EXPECT_NEAR(sum, 18.0, 0.05);
    // Cut by the bounds: the pixels inside are those of the whole shape.
    const KvGlyphRasterizer::Figure wide{{-20.3, 1.2, 30.7, 3.9, 12.1, 8.6}, true};
    KvGlyphMask whole, cut;
    r.RenderFigures({wide}, 0, {-40, -40, 100, 100}, whole);
    r.RenderFigures({wide}, 0, {2, 2, 5, 5}, cut);
    ASSERT_FALSE(cut.empty());
    for (int y = cut.top; y < cut.top + cut.height; ++y) {
        for (int x = cut.left; x < cut.left + cut.width; ++x)
            EXPECT_EQ(cut.alpha[size_t((y - cut.top) * cut.width + (x - cut.left))],
                      whole.alpha[size_t((y - whole.top) * whole.width + (x - whole.left))]) << x << "," << y;
    }
    // Nothing at all: no figure, empty bounds, a scale that is not a number.
    r.RenderFigures({}, 1, all, m);
    EXPECT_TRUE(m.empty());
    r.RenderFigures({square}, 1, {0, 0, 0, 0}, m);
    EXPECT_TRUE(m.empty());
    r.Render(Square({{{0, 0}, true}, {{0, 9}, true}, {{9, 9}, true}}), 0, 0, std::nan(""), 1, all, m);
    EXPECT_TRUE(m.empty());
}

TEST(GlyphRaster, PenIsABandAroundTheLine)
{
    KvGlyphRasterizer r;
    KvGlyphMask m;
    // An open line along y = 3 with a one-pixel pen: half of rows 2 and 3.
    r.RenderFigures({{{1, 3, 5, 3}, false}}, 1, {0, 0, 8, 8}, m);
    ASSERT_FALSE(m.empty());
    auto alphaAt = [&](int x, int y) { return int(m.alpha[size_t((y - m.top) * m.width + (x - m.left))]); };
    EXPECT_EQ(alphaAt(2, 2), 128);
    EXPECT_EQ(alphaAt(2, 3), 128);
    EXPECT_EQ(alphaAt(0, 3), 0);   // butt ends
    // A closed square stroked: its corners are mitred, so the outer corner pixel is
    // covered as much as the sides.
    r.RenderFigures({{{2, 2, 6, 2, 6, 6, 2, 6}, true}}, 1, {0, 0, 9, 9}, m);
    EXPECT_EQ(alphaAt(1, 3), 128);
    EXPECT_EQ(alphaAt(1, 1), 64);
    EXPECT_EQ(alphaAt(4, 4), 255);   // the fill
}

TEST(ScreenDpi, ConversionsAndRounding)
{
    CScreenDpi::SetDpi(96, 96);
    EXPECT_EQ(CScreenDpi::ScaleX(37), 37);
    EXPECT_EQ(CScreenDpi::PointsToPixels(12), 16);
    CScreenDpi::SetDpi(144, 144);
    EXPECT_EQ(CScreenDpi::ScaleY(80), 120);
    EXPECT_EQ(CScreenDpi::PointsToPixels(9), 18);
    CScreenDpi::SetDpi(0, -3);   // no resolution: 96
    EXPECT_EQ(CScreenDpi::GetDpiY(), 96);
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_EQ(RoundToInt(-2.5), -3);
    EXPECT_EQ(MulDiv(3, 1, 2), 2);
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

} // namespace
