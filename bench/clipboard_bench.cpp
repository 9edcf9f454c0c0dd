// Pasting a 2,000-point outline onto itself 20 times, as Ctrl+V held down does: each
// paste moves aside past every copy already there, so the search for the pasted run
// grows with the glyph and with the copies. The figure to hold: under 50 ms for all 20.
//
//   cmake --build <build> --target bench_clipboard_bench
//   <build>/bench/bench_clipboard_bench

#include <benchmark/benchmark.h>

#include "editview/outlinedrag.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// 100 contours of 20 points: rings of alternating on- and off-curve points.
std::vector<CGlyphPoint> Outline2000()
{
    std::vector<CGlyphPoint> points;
    for (int c = 0; c < 100; ++c) {
        const int cx = 100 + (c % 10) * 90, cy = 100 + (c / 10) * 80;
        for (int k = 0; k < 20; ++k) {
            const double a = 2 * std::numbers::pi * k / 20;
            uint16_t flags = k % 2 == 0 ? kPointOnCurve : 0;
            if (k == 0)
                flags |= kPointContourStart;
            if (k == 19)
                flags |= kPointContourEnd;
            points.emplace_back(int16_t(cx + std::lround(30 * std::cos(a))), int16_t(cy + std::lround(30 * std::sin(a))),
                                flags);
        }
    }
    return points;
}

void BM_PasteOntoItself20Times(benchmark::State& state)
{
    const std::vector<CGlyphPoint> outline = Outline2000();
    for (auto _ : state) {
        CViewData view;
        view.m_charData.m_arrPoints = outline;
        for (int i = 0; i < 20; ++i)
            AppendPastedOutline(view, outline, 4);
        benchmark::DoNotOptimize(view.m_charData.m_arrPoints.data());
    }
}
BENCHMARK(BM_PasteOntoItself20Times)->Unit(benchmark::kMillisecond);

} // namespace
