// Tracing a glyph image of 1024 x 1024 pixels: IPA Gothic "鬱" rendered by FreeType at
// 1024 pixels per em (no hinting) and thresholded at half grey, traced into pixel
// contours and reduced to quadratic outlines as the bitmap import does with its
// default options (line limit 40, two curve points).
//
// potrace (Debian's potrace) traces the same image in bench/trace_reference.py, which
// renders it the same way with python3-freetype; the figures to compare are the
// milliseconds per trace of the two:
//
//   cmake --build <build> --target bench_trace_bench
//   <build>/bench/bench_trace_bench --benchmark_min_time=2
//   /usr/bin/python3 bench/trace_reference.py
//
// KANVEL_TRACE_FONT=<font> and KANVEL_TRACE_CHAR=<character> choose another glyph
// (the script reads the same variables).

#include "geometry/contourtrace.h"
#include "geometry/tracefit.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QList>
#include <QString>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kSize = 1024;

struct GlyphImage {
    std::vector<uint8_t> bits;
    size_t stride = 0;
    bool ok = false;
    MonoBitmapView View() const { return {bits.data(), kSize, kSize, stride, 1}; }
};

const GlyphImage& Image()
{
    static const GlyphImage image = [] {
        GlyphImage img;
        const char* font = std::getenv("KANVEL_TRACE_FONT");
        const char* text = std::getenv("KANVEL_TRACE_CHAR");
        const QString character = QString::fromUtf8(text ? text : "鬱");
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        if (FT_Init_FreeType(&library) != 0 ||
            FT_New_Face(library, font ? font : "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 0, &face) != 0)
            return img;
        FT_Set_Pixel_Sizes(face, 0, kSize);
        if (FT_Load_Char(face, character.toUcs4().value(0), FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0) {
            img.stride = size_t((kSize + 31) / 32) * 4;
            img.bits.assign(img.stride * kSize, 0);
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& b = slot->bitmap;
            // The em square, baseline at the descent; rows counted from the bottom.
            const int baseline = int(-double(face->descender) * kSize / face->units_per_EM + 0.5);
            for (unsigned line = 0; line < b.rows; ++line)
                for (unsigned x = 0; x < b.width; ++x) {
                    const int px = slot->bitmap_left + int(x);
                    const int row = baseline + slot->bitmap_top - 1 - int(line);
                    if (b.buffer[line * unsigned(b.pitch) + x] >= 128 && px >= 0 && px < kSize && row >= 0 &&
                        row < kSize)
                        img.bits[size_t(row) * img.stride + size_t(px) / 8] |= uint8_t(0x80 >> (px % 8));
                }
            img.ok = true;
        }
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return img;
    }();
    return image;
}

// Pixel contours and their outlines: the whole trace.
void BM_TraceGlyphImage(benchmark::State& state)
{
    const GlyphImage& image = Image();
    if (!image.ok) {
        state.SkipWithError("glyph could not be rendered (fonts-ipafont-gothic?)");
        return;
    }
    size_t points = 0;
    for (auto _ : state) {
        CFontBmpInfo tracer;
        tracer.TraceContours(image.View(), false);
        BmpChain chain, outline;
        for (const CGlyphPoint& p : tracer.KeptContours()) {
            chain.push_back(CBmpPoint(p));
            if (p.IsContourEnd()) {
                TraceBoundaryToContour(chain, outline, 40, 2, false);
                chain.clear();
            }
        }
        points = outline.size();
        benchmark::DoNotOptimize(outline.data());
    }
    state.counters["outline_points"] = double(points);
}
BENCHMARK(BM_TraceGlyphImage)->Unit(benchmark::kMillisecond);

// The pixel contours alone (masks, start search, boundary following).
void BM_TracePixelContours(benchmark::State& state)
{
    const GlyphImage& image = Image();
    if (!image.ok) {
        state.SkipWithError("glyph could not be rendered");
        return;
    }
    for (auto _ : state) {
        CFontBmpInfo tracer;
        tracer.TraceContours(image.View(), false);
        benchmark::DoNotOptimize(tracer.KeptContours().data());
    }
}
BENCHMARK(BM_TracePixelContours)->Unit(benchmark::kMillisecond);

} // namespace
