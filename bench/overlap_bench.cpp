// Overlap removal on real glyphs: each of the 40 IPA Gothic glyphs of the geometry
// test fixture, overlaid with copies of itself shifted by (37, 23) and (-61, 45), is
// reduced to the outline of its filled area.
//
// The same unions are timed with Debian's python3-booleanoperations (Clipper based)
// by bench/overlap_reference.py, so the two can be compared side by side:
//
//   cmake --build <build> --target bench_overlap_bench
//   <build>/bench/bench_overlap_bench --benchmark_min_time=2
//   /usr/bin/python3 bench/overlap_reference.py
//
// Run them one after the other on a quiet machine; the figures to compare are the
// per-union times (and the whole-set times) of the two.
//
// Both read tests/geometry/data/ipag_outlines.txt (written by
// tools/dump_glyph_outlines.py) and report the time for the whole set and per glyph.
// KANVEL_GLYPH_FIXTURE=<file> points both at another dump.

#include "glyphfixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/overlapremoval.h"

namespace {

using Outline = std::vector<CGlyphPoint>;

// The shifts of the overlaid copies; bench/overlap_reference.py uses the same.
constexpr int kShifts[][2] = {{37, 23}, {-61, 45}};

std::string FixturePath()
{
    if (const char* env = std::getenv("KANVEL_GLYPH_FIXTURE"))
        return env;
    return KANVEL_SOURCE_DIR "/tests/geometry/data/ipag_outlines.txt";
}

// Every glyph with each shifted copy, as the union inputs.
const std::vector<Outline>& Inputs()
{
    static const std::vector<Outline> inputs = [] {
        std::vector<Outline> all;
        for (const FixtureGlyph& fixture : ReadGlyphFixture(FixturePath())) {
            const Outline& g = fixture.points;
            for (const auto& shift : kShifts) {
                Outline both = g;
                for (CGlyphPoint p : g) {
                    p.x = int16_t(p.x + shift[0]);
                    p.y = int16_t(p.y + shift[1]);
                    both.push_back(p);
                }
                all.push_back(std::move(both));
            }
        }
        return all;
    }();
    return inputs;
}

// The whole set per iteration: compare with the script's "for the set".
void BM_RemoveOverlappingContours_WholeSet(benchmark::State& state)
{
    const std::vector<Outline>& inputs = Inputs();
    if (inputs.empty()) {
        state.SkipWithError("glyph fixture not found");
        return;
    }
    Outline out;
    for (auto _ : state) {
        for (const Outline& in : inputs) {
            out.clear();
            benchmark::DoNotOptimize(RemoveOverlappingContours(in, out));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(inputs.size()));
}
BENCHMARK(BM_RemoveOverlappingContours_WholeSet)->Unit(benchmark::kMillisecond);

// One union per iteration, going round the set: the time is the mean per union,
// to compare with the script's "per union".
void BM_RemoveOverlappingContours_PerUnion(benchmark::State& state)
{
    const std::vector<Outline>& inputs = Inputs();
    if (inputs.empty()) {
        state.SkipWithError("glyph fixture not found");
        return;
    }
    Outline out;
    size_t next = 0;
    for (auto _ : state) {
        out.clear();
        benchmark::DoNotOptimize(RemoveOverlappingContours(inputs[next], out));
        next = (next + 1) % inputs.size();
    }
}
BENCHMARK(BM_RemoveOverlappingContours_PerUnion)->Unit(benchmark::kMicrosecond);

} // namespace
