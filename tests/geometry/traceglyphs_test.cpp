// Tracing real glyphs: IPA Gothic characters rendered by FreeType at 256 pixels and
// thresholded are traced, reduced to outlines and rasterised again; the result must
// match the bitmap, and straight stems must come out as single straight segments.

#include "ipafonts.h"
#include "tracetestutil.h"

#include "geometry/contourtrace.h"
#include "geometry/tracefit.h"
#include "require.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QFile>

#include <cmath>

namespace {

using ipafonts::kIpaGothic;

// The glyph of the character thresholded at half grey, placed in its em square of
// 256 x 256 pixels (baseline at the descent), as an image of the character would be.
TestPicture RenderGlyph(FT_Face face, char32_t code)
{
    EXPECT_EQ(FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    const int size = 256;
    const int baseline = int(std::lround(-double(face->descender) * size / face->units_per_EM));
    TestPicture p(size, size);
    for (unsigned line = 0; line < b.rows; ++line)
        for (unsigned x = 0; x < b.width; ++x) {
            const int px = slot->bitmap_left + int(x);
            const int row = baseline + slot->bitmap_top - 1 - int(line);
            if (b.buffer[line * unsigned(b.pitch) + x] >= 128 && px >= 0 && px < size && row >= 0 && row < size)
                p.Set(px, row);
        }
    return p;
}

std::vector<CGlyphPoint> TraceOutline(const TestPicture& picture)
{
    CFontBmpInfo tracer;
    EXPECT_TRUE(tracer.TraceContours(picture.View(), false));
    BmpChain chain, all;
    for (const CGlyphPoint& p : tracer.KeptContours()) {
        chain.push_back(CBmpPoint(p));
        if (p.IsContourEnd()) {
            BmpChain result;
            TraceBoundaryToContour(chain, result, 40, 2, false);
            if (result.size() > 2)
                all.insert(all.end(), result.begin(), result.end());
            chain.clear();
        }
    }
    return {all.begin(), all.end()};
}

// The longest vertical run of black pixels whose left neighbours are all white: the
// left edge of the longest stem.
int LongestLeftEdge(const TestPicture& p, int& column)
{
    int best = 0;
    for (int x = 1; x < p.Width(); ++x) {
        int run = 0;
        for (int r = 0; r < p.Height(); ++r) {
            run = p.IsBlack(x, r) && !p.IsBlack(x - 1, r) ? run + 1 : 0;
            if (run > best) {
                best = run;
                column = x;
            }
        }
    }
    return best;
}

// The longest segment between two consecutive on-curve points of one contour that
// runs straight up or down near the given column.
int LongestVerticalSegment(const std::vector<CGlyphPoint>& points, int column)
{
    int best = 0;
    size_t start = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!points[i].IsContourEnd())
            continue;
        for (size_t k = start; k <= i; ++k) {
            const CGlyphPoint& a = points[k];
            const CGlyphPoint& b = points[k == i ? start : k + 1];
            if (a.IsOnCurve() && b.IsOnCurve() && std::abs(a.x - b.x) <= 1 && std::abs(a.x - column) <= 2)
                best = std::max(best, std::abs(a.y - b.y));
        }
        start = i + 1;
    }
    return best;
}

} // namespace

TEST(TraceRealGlyphs, IpaGothicAt256PixelsAgreesWithItsBitmap)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "fonts-ipafont-gothic is not installed";
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, QFile::encodeName(kIpaGothic).constData(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 256), 0);
    // A straight span may keep points up to 1.4 pixels off its chord, so a glyph
    // with many long slanted strokes (鬱) misses a few more edge pixels than the rest.
    const std::pair<char32_t, double> glyphs[] = {{U'口', 0.99}, {U'田', 0.99}, {U'永', 0.99}, {U'あ', 0.99},
                                                  {U'字', 0.99}, {U'Ｑ', 0.99}, {U'十', 0.99}, {U'鬱', 0.985}};
    for (auto [code, least] : glyphs) {
        SCOPED_TRACE(int(code));
        const TestPicture picture = RenderGlyph(face, code);
        const std::vector<CGlyphPoint> outline = TraceOutline(picture);
        ASSERT_FALSE(outline.empty());
        const auto raster = RasteriseTracedOutline(outline, picture.Width(), picture.Height());
        int64_t agree = 0;
        const int64_t total = int64_t(picture.Width()) * picture.Height();
        for (int r = 0; r < picture.Height(); ++r)
            for (int x = 0; x < picture.Width(); ++x)
                agree += raster[size_t(r) * size_t(picture.Width()) + size_t(x)] == picture.IsBlack(x, r);
        int64_t extra = 0, missing = 0;
        for (int r = 0; r < picture.Height(); ++r)
            for (int x = 0; x < picture.Width(); ++x) {
                const bool a = raster[size_t(r) * size_t(picture.Width()) + size_t(x)], b = picture.IsBlack(x, r);
                extra += a && !b;
                missing += b && !a;
            }
        EXPECT_GE(double(agree) / double(total), least) << agree << " of " << total << " extra " << extra << " missing " << missing;

        int column = 0;
        const int edge = LongestLeftEdge(picture, column);
        if (edge >= 60) {
            // The stem's edge, one straight segment (its ends may be cut by a pixel or
            // two where it meets the rounding of its corners).
            EXPECT_GE(LongestVerticalSegment(outline, column), edge - 3) << "edge " << edge << " at x " << column;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
