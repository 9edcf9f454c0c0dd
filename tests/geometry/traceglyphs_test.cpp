// Tracing real glyphs: IPA Gothic characters rendered by FreeType at 256 pixels and
// thresholded are traced, reduced to outlines and rasterised again; the result must
// match the bitmap, and straight stems must come out as single straight segments.

#include "ipafonts.h"
#include "freetypeface.h"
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
// size x size pixels (the face set to that size; baseline at the descent), as an
// image of the character would be.
TestPicture RenderGlyph(FT_Face face, char32_t code, int size = 256)
{
    EXPECT_EQ(FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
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

// The straightness test of the break spans as it was first written: every point of a
// span against every chord from its break. The reference for the one that measures
// against the hull of the points.
void ClassifyBreakSpansPointByPoint(BmpChain& chain)
{
    size_t e = 0;
    bool current = false;
    for (size_t j = 0; j < chain.size(); ++j) {
        if (chain[j].marks & kBmpMarkStraightBreak) {
            e = j;
            current = true;
            continue;
        }
        if (!current)
            continue;
        const int64_t xe = chain[e].x, ye = chain[e].y, xj = chain[j].x, yj = chain[j].y;
        const int64_t o = (ye - yj) * (ye - yj) + (xj - xe) * (xj - xe);
        if (o == 0)
            continue;
        for (size_t l = e + 1; l < j; ++l) {
            const int64_t t = chain[l].x * (ye - yj) + chain[l].y * (xj - xe) + yj * xe - ye * xj;
            if (t * t >= 2 * o) {
                chain[e].marks = uint16_t((chain[e].marks & ~kBmpMarkStraightBreak) | kBmpMarkCurvedBreak);
                current = false;
                break;
            }
        }
    }
}

std::vector<uint16_t> Marks(const BmpChain& chain)
{
    std::vector<uint16_t> marks;
    for (const CBmpPoint& p : chain)
        marks.push_back(p.marks);
    return marks;
}

// Checks both ways of classifying on the chain, whose breaks are all marked straight;
// true when they agree.
::testing::AssertionResult ClassifiersAgree(const BmpChain& chain)
{
    BmpChain byHull = chain, byPoints = chain;
    ClassifyBreakSpans(byHull);
    ClassifyBreakSpansPointByPoint(byPoints);
    if (Marks(byHull) == Marks(byPoints))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "marks differ on a chain of " << chain.size() << " points";
}

// Every closed contour of the picture as TraceBoundaryToContour marks it, with every
// break turned back into a straight one: the chains the classification starts from.
std::vector<BmpChain> MarkedChains(const TestPicture& picture)
{
    CFontBmpInfo tracer;
    EXPECT_TRUE(tracer.TraceContours(picture.View(), false));
    std::vector<BmpChain> chains;
    BmpChain chain;
    for (const CGlyphPoint& p : tracer.KeptContours()) {
        chain.push_back(CBmpPoint(p));
        if (!p.IsContourEnd())
            continue;
        ComputeChainDeltas(chain);
        BmpChain work;
        SquareDiagonalCorners(chain, work);
        if (work.size() >= 3) {
            SmoothPointChain(work);
            ComputeChainDeltas(work);
            CBmpPoint closing = work.front();
            closing.dx = int16_t(closing.x - work.back().x);
            closing.dy = int16_t(closing.y - work.back().y);
            work.push_back(closing);
            MarkBreakPoints(work, 40);
            for (CBmpPoint& q : work)
                if (q.marks & kBmpMarkCurvedBreak)
                    q.marks = uint16_t((q.marks & ~kBmpMarkCurvedBreak) | kBmpMarkStraightBreak);
            chains.push_back(work);
        }
        chain.clear();
    }
    return chains;
}

} // namespace

TEST(TraceRealGlyphs, BreakSpansAreClassifiedAsByEveryPoint)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "fonts-ipafont-gothic is not installed";
    const FreeTypeFace ipaGothic(ipafonts::kIpaGothic, 0);
    FT_Face face = ipaGothic.face();
    ASSERT_NE(face, nullptr);
    // Long straight and slanted strokes at the benchmark's size, round ones at a small size.
    const std::pair<char32_t, int> glyphs[] = {{U'鬱', 1024}, {U'永', 1024}, {U'あ', 1024}, {U'Ｑ', 1024},
                                               {U'鬱', 256},  {U'の', 256},  {U'〇', 128}};
    size_t curved = 0, straight = 0;
    for (auto [code, size] : glyphs) {
        SCOPED_TRACE(int(code));
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)), 0);
        const std::vector<BmpChain> chains = MarkedChains(RenderGlyph(face, code, size));
        ASSERT_FALSE(chains.empty());
        for (const BmpChain& chain : chains) {
            EXPECT_TRUE(ClassifiersAgree(chain));
            BmpChain classified = chain;
            ClassifyBreakSpans(classified);
            for (const CBmpPoint& p : classified) {
                curved += (p.marks & kBmpMarkCurvedBreak) != 0;
                straight += (p.marks & kBmpMarkStraightBreak) != 0;
            }
        }
    }
    // Both kinds of span were met, so the comparison tried both outcomes.
    EXPECT_GT(curved, 50u);
    EXPECT_GT(straight, 50u);
}

// Random walks with standing steps, back-and-forth steps and long straight runs, with
// breaks at random: repeated, collinear and coincident points, which a hull must
// handle without losing the farthest one.
TEST(TraceBreakSpans, RandomWalksAreClassifiedAsByEveryPoint)
{
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (int walk = 0; walk < 400; ++walk) {
        SCOPED_TRACE(walk);
        BmpChain chain;
        int x = 500, y = 500;
        const size_t length = 5 + next(300);
        const uint32_t breakOdds = 2 + next(60);
        int runX = 0, runY = 0, run = 0;
        for (size_t i = 0; i < length; ++i) {
            if (run == 0) {
                runX = int(next(3)) - 1;
                runY = int(next(3)) - 1;
                run = 1 + int(next(walk % 2 == 0 ? 4 : 40));
            }
            --run;
            x += next(6) == 0 ? int(next(3)) - 1 : runX;
            y += next(6) == 0 ? int(next(3)) - 1 : runY;
            CBmpPoint p(int16_t(x), int16_t(y), kPointOnCurve);
            if (i == 0 || next(breakOdds) == 0)
                p.marks = kBmpMarkStraightBreak;
            chain.push_back(p);
        }
        EXPECT_TRUE(ClassifiersAgree(chain));
    }
}

TEST(TraceRealGlyphs, IpaGothicAt256PixelsAgreesWithItsBitmap)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "fonts-ipafont-gothic is not installed";
    const FreeTypeFace ipaGothic(ipafonts::kIpaGothic, 0);
    FT_Face face = ipaGothic.face();
    ASSERT_NE(face, nullptr);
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
}
