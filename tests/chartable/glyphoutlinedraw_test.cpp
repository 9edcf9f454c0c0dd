// Glyphs drawn into table cells: agreement with FreeType's rendering of the same
// outline at the same scale, an empty em box, contours that start off-curve, and an
// unfinished contour.

#include "chartable/glyphoutlinedraw.h"
#include "chartable/screendpi.h"
#include "document/kanveldoc.h"
#include "fakehost.h"

#include <QFile>
#include <QImage>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char* kIpaexPath = "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf";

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

// FreeType's rendering of the glyph at the cell's scale and place, emboldened by the
// one-pixel pen the cell's stroke adds (half a pixel each side).
std::vector<uint8_t> FreeTypeCell(uint16_t glyph, double x, double y, int ascent, double f, QSize size, bool embolden = true)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    std::vector<uint8_t> pixels(size_t(size.width()) * size_t(size.height()), 0);
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, kIpaexPath, 0, &face)
        || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) {
        ADD_FAILURE() << "FreeType cannot load the glyph";
        return pixels;
    }
    FT_Outline& outline = face->glyph->outline;
    for (int i = 0; i < outline.n_points; ++i) {
        const double px = x + outline.points[i].x * f;
        const double py = size.height() - (y + ascent * f) + outline.points[i].y * f;
        outline.points[i].x = FT_Pos(std::lround(px * 64));
        outline.points[i].y = FT_Pos(std::lround(py * 64));
    }
    if (embolden) {
        FT_Outline_EmboldenXY(&outline, 64, 64);
        // Emboldening grows the outline up and right; move it back by half a pixel.
        FT_Outline_Translate(&outline, -32, -32);
    }
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.rows = unsigned(size.height());
    bitmap.width = unsigned(size.width());
    bitmap.pitch = size.width();
    bitmap.buffer = pixels.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    EXPECT_EQ(FT_Outline_Get_Bitmap(lib, &outline, &bitmap), 0);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return pixels;
}

TEST(GlyphCell, AgreesWithFreeType)
{
    if (!QFile::exists(QString::fromLatin1(kIpaexPath)))
        GTEST_SKIP() << "IPAex Gothic is not installed";
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(QString::fromLatin1(kIpaexPath)));
    const BinaryReader file = doc.m_fontFile.Reader();
    for (uint32_t code : {0x3042u, 0x6F22u, 0x9B31u, 0x0041u, 0x0067u}) {
        for (int size : {37, 64, 120}) {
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
            QImage image = Blank(size + 4, size + 4);
            {
                KvCanvas canvas(image);
                canvas.SetYUp(false);
                DrawGlyphOutline(canvas, points, 2, 2, doc.m_nAscent, doc.m_nDescent, size, 0);
            }
            const double f = double(size - 2 * CScreenDpi::ScaleY(2)) / (doc.m_nAscent + doc.m_nDescent);
            const std::vector<uint8_t> ours = Coverage(image);
            const std::vector<uint8_t> ft = FreeTypeCell(glyph, 2, 2, doc.m_nAscent, f, image.size());
            size_t agree = 0, inked = 0;
            for (size_t i = 0; i < ours.size(); ++i) {
                agree += (ours[i] >= 128) == (ft[i] >= 128) ? 1 : 0;
                inked += ft[i] >= 128 ? 1 : 0;
            }
            EXPECT_GT(inked, 0u);
            // The one-pixel pen, against FreeType's outline grown by half a pixel each
            // side: emboldening and a stroked border part ways where strokes of a dense
            // kanji are thinner than a pixel (鬱 in a 37-pixel cell agrees on 98.5 %).
            EXPECT_GE(double(agree) / double(ours.size()), 0.98) << std::hex << code << std::dec << " at " << size;
            // The fill alone against FreeType's plain outline.
            QImage plain = Blank(size + 4, size + 4);
            {
                KvCanvas canvas(plain);
                canvas.SetYUp(false);
                canvas.DrawPathAntialiased(BuildGlyphCellPaths(points, 2, 2, doc.m_nAscent, doc.m_nDescent, size).filled, 0, true, 0);
            }
            const std::vector<uint8_t> fill = Coverage(plain);
            const std::vector<uint8_t> ftPlain = FreeTypeCell(glyph, 2, 2, doc.m_nAscent, f, plain.size(), false);
            size_t same = 0;
            for (size_t i = 0; i < fill.size(); ++i)
                same += (fill[i] >= 128) == (ftPlain[i] >= 128) ? 1 : 0;
            EXPECT_GE(double(same) / double(fill.size()), 0.99) << "fill " << std::hex << code << std::dec << " at " << size;
        }
    }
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

// The picture a table keeps for a glyph, drawn over a cell, gives the pixels of the
// glyph drawn straight into it.
TEST(GlyphCell, KeptPictureMatchesDirectDrawing)
{
    const auto points = Square({{{100, -150}, true}, {{100, 700}, false}, {{700, 860}, true}, {{1100, 0}, true}});
    const QImage direct = Draw(points);
    QImage viaPicture = Blank(104, 104);
    {
        const QImage picture = RenderGlyphCellImage(points, 800, 200, 100, 0);
        const int m = GlyphCellImageMargin(100);
        KvCanvas canvas(viaPicture);
        canvas.SetYUp(false);
        canvas.DrawImage(QRect(2 - m, 2 - m, picture.width(), picture.height()), picture);
    }
    EXPECT_LE(MaxDifference(direct, viaPicture), 2);
    EXPECT_NE(direct, Blank(104, 104));
}

TEST(GlyphCell, EmptyEmBoxDrawsNothing)
{
    const auto points = Square({{{100, 0}, true}, {{100, 700}, true}, {{700, 700}, true}, {{700, 0}, true}});
    const KvGlyphCellPaths paths = BuildGlyphCellPaths(points, 0, 0, 0, 0, 100);
    EXPECT_TRUE(paths.filled.isEmpty());
    EXPECT_TRUE(paths.open.isEmpty());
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
    const KvGlyphCellPaths paths = BuildGlyphCellPaths(open, 0, 0, 800, 200, 100);
    EXPECT_TRUE(paths.filled.isEmpty());
    EXPECT_FALSE(paths.open.isEmpty());
    const QImage image = Draw(open);
    // The middle of the square stays white; its left edge is inked.
    EXPECT_EQ(image.pixel(42, 60), QColor(Qt::white).rgb());
    EXPECT_LT(qGray(image.pixel(11, 60)), 200);
    // The scale puts the ascent line on the top margin: y 700 of 1000 at 2 + 2 + 9.6.
    const KvGlyphCellPaths closed = BuildGlyphCellPaths(Square({{{0, 800}, true}, {{0, -200}, true}, {{10, 0}, true}}),
                                                        0, 2, 800, 200, 100);
    EXPECT_DOUBLE_EQ(closed.scale, 0.096);
    EXPECT_NEAR(closed.filled.boundingRect().top(), 2.0, 1e-9);
    EXPECT_NEAR(closed.filled.boundingRect().bottom(), 2.0 + 96.0, 1e-9);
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
