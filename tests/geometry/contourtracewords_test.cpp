// The pixel contours read a word of the picture at a time; these tests hold them to
// the plain per-pixel reading (neighbourhood masks built pixel by pixel with bounds
// checks, the start search visiting every pixel), point for point, on real glyphs
// at a large size and on pictures whose widths and edges the word reading must get
// right.

#include "ipafonts.h"
#include "freetypeface.h"
#include "require.h"

#include "geometry/contourtrace.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QFile>

#include <cmath>
#include <random>
#include <unordered_map>

namespace perpixeltrace {

// The per-pixel reading, as the tracer read before it went by words.
struct Step {
    int dx;
    // Rows count upwards: +1 goes with the neighbour above, so row 0 is the bottom row.
    int drow;
    uint16_t bit;
};
// Directions 1 to 8 turn counter-clockwise from straight up, so adding 1 turns left by 45 degrees
// and adding 4 reverses. Entry 0 is a filler that lets a direction index the table directly, and
// state 0 can then mean that no step has been taken yet.
constexpr Step kSteps[9] = {
    {0, 0, 0},
    {0, +1, kMaskAbove},     {-1, +1, kMaskAboveLeft}, {-1, 0, kMaskLeft},  {-1, -1, kMaskBelowLeft},
    {0, -1, kMaskBelow},     {+1, -1, kMaskBelowRight}, {+1, 0, kMaskRight}, {+1, +1, kMaskAboveRight},
};

// Brings any direction sum back into 1 to 8. The extra + 8 is needed because % keeps the sign of a
// negative operand: 9 becomes 1, 0 becomes 8 and -2 becomes 6.
constexpr int WrapStep(int d) { return ((d - 1) % 8 + 8) % 8 + 1; }

// In each term the bits of the pattern must be set and the other bits of its mask clear. The fifth
// term is the same test written in two halves: 0x121 set and 0x080 clear. Bits outside a term's
// mask have no influence on it.
bool StartsHere(uint16_t m)
{
    return (m & 0x1C7) == 0x041 || (m & 0x1A7) == 0x021 || (m & 0x197) == 0x011 || (m & 0x1C1) == 0x141 ||
           ((m & 0x121) == 0x121 && (m & 0x080) == 0) || (m & 0x093) == 0x013;
}

// Picks the next direction from the last one. The first step may only go up or diagonally up, and
// -1 means that none of these neighbours is black. Later steps search from a quarter turn left
// round to the right, which keeps the white side on the left: after a step up (1) the order is 3,
// 2, 1, 8, 7, 6. If all fail, the walk returns to the pixel it has just left, here direction 5.
int NextStep(uint16_t mask, int state)
{
    if (state == 0) {
        for (int d : {2, 1, 8})
            if (mask & kSteps[d].bit)
                return d;
        return -1;
    }
    for (int offset : {+2, +1, 0, -1, -2, -3}) {
        const int d = WrapStep(state + offset);
        if (mask & kSteps[d].bit)
            return d;
    }
    return WrapStep(state - 4);
}

struct Result {
    std::vector<CGlyphPoint> raw;
    std::vector<CGlyphPoint> kept;
};

Result Trace(const MonoBitmapView& picture)
{
    Result result;
    const int w = picture.width;
    const int h = picture.height;
    if (w <= 0 || h <= 0)
        return result;
    std::vector<uint16_t> masks(size_t(w) * size_t(h), 0);
    // Pixels outside the picture read as white, so a shape on the border gets a closed contour.
    auto black = [&](int x, int row) { return x >= 0 && x < w && row >= 0 && row < h && picture.IsBlack(x, row); };
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            uint16_t m = black(x, row) ? kMaskSelf : 0;
            for (int d = 1; d <= 8; ++d)
                if (black(x + kSteps[d].dx, row + kSteps[d].drow))
                    m |= kSteps[d].bit;
            masks[size_t(row) * size_t(w) + size_t(x)] = m;
        }
    // Kept between calls, so the search for starts goes over the picture once, row by row from row
    // 0.
    int64_t scan = 0;
    auto findStart = [&]() -> int64_t {
        for (; scan < int64_t(masks.size()); ++scan) {
            // A reference, because the visited mark has to stay in the array. Pixels already
            // walked by a contour are skipped and can't start another one.
            uint16_t& m = masks[size_t(scan)];
            if (m & kMaskVisited)
                continue;
            m |= kMaskVisited;
            if (StartsHere(m))
                return scan++;
        }
        return -1;
    };
    auto step = [&](int64_t pixel, int& state) -> int64_t {
        // Fails only on a first step, when state is still 0. The resulting index needs no bounds
        // check, since a mask bit is set only for a neighbour inside the picture.
        const int d = NextStep(masks[size_t(pixel)], state);
        if (d < 0)
            return -1;
        state = d;
        return pixel + kSteps[d].dx + int64_t(kSteps[d].drow) * w;
    };
    auto point = [w](int64_t pixel, uint16_t flags) {
        return CGlyphPoint(int16_t(pixel % w), int16_t(pixel / w), flags);
    };
    struct Contour {
        std::vector<CGlyphPoint> points;
        bool removed = false;
    };
    std::vector<Contour> contours;
    // Holds indices into contours, which stay valid when the vector grows. For the same reason a
    // removed contour is only marked and not erased.
    std::unordered_map<int64_t, size_t> startOf;
    for (int64_t start = findStart(); start >= 0; start = findStart()) {
        masks[size_t(start)] |= kMaskStart;
        startOf[start] = contours.size();
        contours.push_back({});
        Contour& current = contours.back();
        current.points.push_back(point(start, kPointOnCurve | kPointContourStart));
        int state = 0;
        for (int64_t pixel = start;;) {
            const int64_t next = step(pixel, state);
            // A contour ends as soon as it is back on its start pixel, from whatever direction,
            // and the start is not added again. A start with no possible first step stays a
            // contour of one point.
            if (next < 0 || next == start)
                break;
            // The walk has reached the start of an earlier contour. If its next step would also
            // lead to that contour's second point, it is running along the same boundary, so the
            // earlier contour is dropped and this one goes on.
            if (masks[size_t(next)] & kMaskStart) {
                // A copy, so that looking one step ahead doesn't turn the real walk.
                int lookState = state;
                const int64_t after = step(next, lookState);
                const auto found = startOf.find(next);
                // The start bit stays in the mask after a contour has been removed, so the map may
                // no longer hold this pixel.
                if (after >= 0 && found != startOf.end()) {
                    Contour& earlier = contours[found->second];
                    if (!earlier.removed && earlier.points.size() > 1 && earlier.points[1].x == int16_t(after % w) &&
                        earlier.points[1].y == int16_t(after / w)) {
                        earlier.removed = true;
                        earlier.points.clear();
                        startOf.erase(found);
                    }
                }
            }
            masks[size_t(next)] |= kMaskVisited;
            current.points.push_back(point(next, kPointOnCurve));
            pixel = next;
        }
        // Added to the existing flags, because in a contour of one point the same point is both
        // start and end.
        current.points.back().flags |= kPointContourEnd;
    }
    for (const Contour& c : contours)
        if (!c.removed)
            result.raw.insert(result.raw.end(), c.points.begin(), c.points.end());
    size_t contourStart = 0;
    // Cuts off the contour that began at contourStart if it has fewer than three points. It runs
    // whenever a new contour starts and once more after the loop, as no further start follows the
    // last contour. At the very first start there is nothing to cut.
    auto dropIfShort = [&] {
        if (result.kept.size() - contourStart < 3)
            result.kept.resize(contourStart);
    };
    for (const CGlyphPoint& p : result.raw) {
        if (p.IsContourStart()) {
            dropIfShort();
            contourStart = result.kept.size();
        }
        result.kept.push_back(p);
    }
    dropIfShort();
    return result;
}

} // namespace perpixeltrace

namespace {

// A picture with its own stride, so a test can leave set bits past the width (in the
// last byte and in the row's padding) that the tracer must not read as pixels.
struct WordTestPicture {
    int width = 0;
    int height = 0;
    size_t stride = 0;
    int blackBit = 1;
    std::vector<uint8_t> bits;

    // The stride is the width rounded up to whole bytes plus the extra ones: 65 pixels with 2
    // extra bytes take 9 + 2 = 11.
    WordTestPicture(int w, int h, size_t extraBytes, int black)
        : width(w), height(h), stride((size_t(w) + 7) / 8 + extraBytes), blackBit(black),
          bits(stride * size_t(h) + 1, 0)
    {
        bits.pop_back();   // no slack after the last row: a read past it is a fault
        // Everything past the width is "set", whichever value means black.
        for (int row = 0; row < h; ++row)
            for (size_t b = 0; b < stride; ++b)
                for (int bit = 0; bit < 8; ++bit)
                    if (b * 8 + size_t(bit) >= size_t(w))
                        bits[size_t(row) * stride + b] |= uint8_t(0x80 >> bit);
        // White has to be written too: when blackBit is 0, the zeroed buffer would read as solid
        // black.
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x)
                Set(x, row, false);
    }
    void Set(int x, int row, bool black)
    {
        // The leftmost pixel is the highest bit of its byte: x = 10 lies in byte 1 under mask
        // 0x20.
        uint8_t& b = bits[size_t(row) * stride + size_t(x) / 8];
        const uint8_t mask = uint8_t(0x80 >> (x % 8));
        // The bit is set for black when blackBit is 1 and for white when it is 0.
        const bool set = black == (blackBit == 1);
        b = set ? uint8_t(b | mask) : uint8_t(b & ~mask);
    }
    // The view points into bits, so the picture must outlive it.
    MonoBitmapView View() const { return {bits.data(), width, height, stride, blackBit}; }
};

std::string Describe(const std::vector<CGlyphPoint>& points, size_t at)
{
    // Also covers equal traces: the caller's -1 turns into the largest size_t and lands here.
    if (at >= points.size())
        return "(none)";
    const CGlyphPoint& p = points[at];
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + " flags " + std::to_string(p.flags) + ")";
}

// The first point where two traces differ, or -1.
int64_t FirstDifference(const std::vector<CGlyphPoint>& a, const std::vector<CGlyphPoint>& b)
{
    // Runs to the longer length, so a trace that is only the beginning of the other differs at the
    // point where it stops.
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i].x != b[i].x || a[i].y != b[i].y || a[i].flags != b[i].flags)
            return int64_t(i);
    return -1;
}

void ExpectSameAsPerPixel(const MonoBitmapView& picture, const std::string& label)
{
    const perpixeltrace::Result expected = perpixeltrace::Trace(picture);
    CFontBmpInfo tracer;
    ASSERT_TRUE(tracer.TraceContours(picture, false)) << label;
    const int64_t raw = FirstDifference(tracer.RawContours(), expected.raw);
    EXPECT_EQ(raw, -1) << label << ": raw contours differ at point " << raw << ": "
                       << Describe(tracer.RawContours(), size_t(raw)) << " against "
                       << Describe(expected.raw, size_t(raw));
    const int64_t kept = FirstDifference(tracer.KeptContours(), expected.kept);
    EXPECT_EQ(kept, -1) << label << ": kept contours differ at point " << kept;
}

} // namespace

TEST(ContourTraceByWords, IpaGothicGlyphsAt1024PixelsTraceAsPixelByPixel)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaGothic)) << "fonts-ipafont-gothic is not installed";
    const FreeTypeFace ipaGothic(ipafonts::kIpaGothic, 0);
    FT_Face face = ipaGothic.face();
    ASSERT_NE(face, nullptr);
    // The picture is the em square less a few columns, so its rows end inside a word.
    constexpr int kSize = 1024;
    // 997 pixels are 15 words of 64 bits and 37 bits more. With the 3 extra bytes below, the
    // stride is 125 + 3 = 128 bytes.
    constexpr int kWidth = kSize - 27;
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, kSize, kSize), 0);
    // FreeType gives the descender as a negative number, so the sign is turned to get the height
    // of the baseline above row 0.
    const int baseline = int(std::lround(-double(face->descender) * kSize / face->units_per_EM));
    for (const char32_t code : {U'永', U'鬱', U'あ', U'〇', U'W', U'■'}) {
        ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& b = slot->bitmap;
        for (const int blackBit : {1, 0}) {
            WordTestPicture picture(kWidth, kSize, 3, blackBit);
            for (unsigned line = 0; line < b.rows; ++line)
                for (unsigned x = 0; x < b.width; ++x) {
                    const int px = slot->bitmap_left + int(x);
                    const int row = baseline + slot->bitmap_top - 1 - int(line);
                    // Coverage of half or more counts as black. Parts of the glyph outside the
                    // picture are cut off, because Set does no bounds check.
                    if (b.buffer[line * unsigned(b.pitch) + x] >= 128 && px >= 0 && px < kWidth && row >= 0 &&
                        row < kSize)
                        picture.Set(px, row, true);
                }
            ExpectSameAsPerPixel(picture.View(), "U+" + std::to_string(uint32_t(code)) + " black bit " +
                                                     std::to_string(blackBit));
        }
    }
}

TEST(ContourTraceByWords, WidthsAroundWordEdgesAndPixelsOnEveryEdge)
{
    // Speckled pictures of widths on either side of the word size, thin and thick;
    // speckle at several densities, then with a frame of black on every edge.
    std::mt19937 random(58);
    const int widths[] = {1, 2, 7, 8, 9, 62, 63, 64, 65, 66, 127, 128, 129, 191, 200};
    // With heights of 1 and 2, every row lacks a neighbour above or below.
    const int heights[] = {1, 2, 3, 40};
    for (const int w : widths)
        for (const int h : heights)
            for (const int percent : {0, 12, 50, 88, 100})
                for (const bool frame : {false, true}) {
                    // The parity of w + h varies the meaning of a set bit without doubling the 600
                    // pictures.
                    const int blackBit = (w + h) % 2;
                    WordTestPicture picture(w, h, size_t(w % 3), blackBit);
                    std::uniform_int_distribution<int> roll(0, 99);
                    for (int row = 0; row < h; ++row)
                        for (int x = 0; x < w; ++x) {
                            const bool edge = x == 0 || row == 0 || x == w - 1 || row == h - 1;
                            // The roll is 0 to 99, so 0 percent gives no speckle and 100 fills the
                            // picture. Framed edge pixels take no number from the generator.
                            picture.Set(x, row, (frame && edge) || roll(random) < percent);
                        }
                    ExpectSameAsPerPixel(picture.View(), std::to_string(w) + " x " + std::to_string(h) + " at " +
                                                             std::to_string(percent) + "%" +
                                                             (frame ? " framed" : ""));
                }
}

TEST(ContourTraceByWords, TracerReusedForPicturesOfOtherSizes)
{
    // One tracer over a large picture, then a smaller and a wider one: nothing of an
    // earlier trace may show in a later one.
    CFontBmpInfo tracer;
    std::mt19937 random(7);
    // The sizes shrink and grow again: 513 x 70 is wider than the first picture but has fewer
    // pixels, so both leftover masks and an old row length would show.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{300, 200}, {65, 9}, {130, 1}, {1, 1}, {513, 70}}) {
        WordTestPicture picture(w, h, 1, 1);
        std::uniform_int_distribution<int> roll(0, 2);
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x)
                picture.Set(x, row, roll(random) == 0);
        ASSERT_TRUE(tracer.TraceContours(picture.View(), false));
        const perpixeltrace::Result expected = perpixeltrace::Trace(picture.View());
        EXPECT_EQ(FirstDifference(tracer.RawContours(), expected.raw), -1) << w << " x " << h;
        EXPECT_EQ(FirstDifference(tracer.KeptContours(), expected.kept), -1) << w << " x " << h;
    }
    const MonoBitmapView empty{nullptr, 0, 0, 0, 1};
    EXPECT_TRUE(tracer.TraceContours(empty, false));
    // The 513 x 70 trace came just before, so this also shows that an empty picture clears the
    // earlier contours.
    EXPECT_TRUE(tracer.RawContours().empty());
}
