// The lasso cut on the glyph of IPAex Gothic with the most points (U+2603, 256 points,
// found by going through every glyph of ipaexg.ttf with fontTools; its outline is in
// tests/geometry/surgery/data/ipaexg_outlines.txt). A hand-drawn lasso of 240 points
// crosses several of its contours. The figure to hold: well under 50 ms per cut.
//
//   cmake --build <build> --target bench_lasso_bench
//   <build>/bench/bench_lasso_bench

#include "glyphfixture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/lassocut.h"

namespace {

std::vector<CGlyphPoint> MostPointsGlyph()
{
    for (const FixtureGlyph& g :
         ReadGlyphFixture(KANVEL_SOURCE_DIR "/tests/geometry/surgery/data/ipaexg_outlines.txt")) {
        if (g.code == "U+2603")
            return g.points;
    }
    return {};
}

// A wobbly ellipse around the middle of the glyph, as a mouse draws it.
std::vector<KvPoint> Lasso(int n)
{
    std::vector<KvPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double r = 1.0 + 0.04 * std::sin(9 * a);
        pts.push_back({int32_t(std::lround(1024 + 450 * r * std::cos(a))), int32_t(std::lround(900 + 380 * r * std::sin(a)))});
    }
    return pts;
}

void BM_LassoCut_MostPointsGlyph(benchmark::State& state)
{
    const std::vector<CGlyphPoint> glyph = MostPointsGlyph();
    if (glyph.empty()) {
        state.SkipWithError("glyph fixture not found");
        return;
    }
    const std::vector<KvPoint> lasso = Lasso(int(state.range(0)));
    std::vector<CGlyphPoint> piece, rest;
    for (auto _ : state) {
        piece.clear();
        rest.clear();
        CCutGlyphFreeSelect cutter;
        if (cutter.DoCutGlyphFreeSelect(glyph, lasso, piece, rest) != kLassoCutDone) {
            state.SkipWithError("the cut failed");
            return;
        }
        benchmark::DoNotOptimize(piece.data());
    }
}
BENCHMARK(BM_LassoCut_MostPointsGlyph)->Arg(60)->Arg(240)->Unit(benchmark::kMillisecond);

} // namespace
