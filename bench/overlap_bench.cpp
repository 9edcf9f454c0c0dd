// Overlap removal (and the direction repair) on real glyphs and on contours that cross
// themselves everywhere.
//
// - Real glyphs: each of the 40 IPA Gothic glyphs of the geometry test fixture,
//   overlaid with copies of itself shifted by (37, 23) and (-61, 45); and the 40
//   glyphs of IPAex Gothic (ipaexg.ttf as installed) with the most points, each with
//   six copies of itself around it (shifted 30 units in six directions), so that every
//   contour crosses its copies many times.
// - Self-crossing contours: one closed contour of N points drawn at random in a square
//   of 1000 units, in the order drawn (about 0.11·N² crossings: 110,000 for 1,000
//   points), and one of N points of a random walk of steps up to 30 units (a scribble:
//   its crossings grow with N). The points come from a small generator that
//   bench/overlap_reference.py repeats, so that both unite the same contours. 10,000
//   points drawn at random cross about eleven million times: more than overlap
//   removal takes on (kMaxOverlapCrossings), so that figure is the time to refuse.
//
// The same unions are timed with Debian's python3-booleanoperations (Clipper based)
// by bench/overlap_reference.py, so the two can be compared side by side:
//
//   cmake --build <build> --target bench_overlap_bench
//   <build>/bench/bench_overlap_bench --benchmark_min_time=2
//   /usr/bin/python3 bench/overlap_reference.py [--random]
//
// Run them one after the other on a quiet machine; the figures to compare are the
// per-union times (and the whole-set times) of the two. The counters give the points
// of the result and the outcome (1 changed, -3 refused as too complex).
//
// The fixture is tests/geometry/data/ipag_outlines.txt (written by
// tools/dump_glyph_outlines.py); KANVEL_GLYPH_FIXTURE=<file> points both at another dump.

#include "glyphfixture.h"
#include "outlinetestutil.h"
#include "repeatablerandom.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "document/kanveldoc.h"
#include "geometry/contourpath.h"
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

Outline Shifted(const Outline& g, int dx, int dy)
{
    Outline s = g;
    for (CGlyphPoint& p : s) {
        p.x = int16_t(p.x + dx);
        p.y = int16_t(p.y + dy);
    }
    return s;
}

// Every glyph with each shifted copy, as the union inputs.
const std::vector<Outline>& Inputs()
{
    static const std::vector<Outline> inputs = [] {
        std::vector<Outline> all;
        for (const FixtureGlyph& fixture : ReadGlyphFixture(FixturePath())) {
            for (const auto& shift : kShifts) {
                Outline both = fixture.points;
                const Outline copy = Shifted(fixture.points, shift[0], shift[1]);
                both.insert(both.end(), copy.begin(), copy.end());
                all.push_back(std::move(both));
            }
        }
        return all;
    }();
    return inputs;
}

const QString kIpaexGothic = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
constexpr int kCopies = 6;
constexpr int kCopyDistance = 30;

// The 40 glyphs of IPAex Gothic with the most points (ties by glyph index), each with
// kCopies copies around it: the shifts are round(30·cos(60°·k)), round(30·sin(60°·k)).
const std::vector<Outline>& IpaexCopies()
{
    static const std::vector<Outline> inputs = [] {
        std::vector<Outline> all;
        if (!QFile::exists(kIpaexGothic))
            return all;
        CKanvelDoc doc;
        if (!doc.OnOpenDocument(kIpaexGothic))
            return all;
        const BinaryReader file = doc.m_fontFile.Reader();
        std::vector<std::pair<size_t, uint16_t>> sizes;
        std::vector<Outline> glyphs(doc.m_maxp.numGlyphs);
        for (uint16_t g = 0; g < doc.m_maxp.numGlyphs; ++g) {
            doc.ReadGlyphOfIndex(glyphs[g], g, file);
            sizes.emplace_back(glyphs[g].size(), g);
        }
        std::stable_sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (size_t k = 0; k < 40 && k < sizes.size(); ++k) {
            const Outline& g = glyphs[sizes[k].second];
            Outline united = g;
            for (int c = 0; c < kCopies; ++c) {
                const double a = 2.0 * std::numbers::pi * c / kCopies;
                const Outline copy = Shifted(g, int(std::lround(kCopyDistance * std::cos(a))),
                                             int(std::lround(kCopyDistance * std::sin(a))));
                united.insert(united.end(), copy.begin(), copy.end());
            }
            all.push_back(std::move(united));
        }
        return all;
    }();
    return inputs;
}

Outline OneContour(std::vector<CGlyphPoint> points)
{
    points.front().flags |= kPointContourStart;
    points.back().flags |= kPointContourEnd;
    return points;
}

// n points drawn at random in 0..1000 × 0..1000, joined in order.
Outline RandomContour(int n)
{
    RepeatableRandom rng(12345);
    std::vector<CGlyphPoint> points;
    for (int i = 0; i < n; ++i) {
        const int x = rng.Below(1001);
        const int y = rng.Below(1001);
        points.emplace_back(int16_t(x), int16_t(y), uint16_t(kPointOnCurve));
    }
    return OneContour(std::move(points));
}

// n points of a random walk from (500, 500), steps of -30..30 in x and y, kept in the square.
Outline RandomWalk(int n)
{
    RepeatableRandom rng(54321);
    std::vector<CGlyphPoint> points;
    int x = 500, y = 500;
    for (int i = 0; i < n; ++i) {
        x = std::clamp(x + rng.Below(61) - 30, 0, 1000);
        y = std::clamp(y + rng.Below(61) - 30, 0, 1000);
        points.emplace_back(int16_t(x), int16_t(y), uint16_t(kPointOnCurve));
    }
    return OneContour(std::move(points));
}

// Runs f on every input per iteration.
template <typename F>
void EachInput(benchmark::State& state, const std::vector<Outline>& inputs, F&& f)
{
    if (inputs.empty()) {
        state.SkipWithError("no input (the fixture or ipaexg.ttf is missing)");
        return;
    }
    for (auto _ : state) {
        for (const Outline& in : inputs)
            f(in);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(inputs.size()));
}

void RemoveEach(benchmark::State& state, const std::vector<Outline>& inputs)
{
    Outline out;
    size_t points = 0;
    EachInput(state, inputs, [&](const Outline& in) {
        out.clear();
        benchmark::DoNotOptimize(RemoveOverlappingContours(in, out));
        points += out.size();
    });
    if (state.iterations() > 0)
        state.counters["out_points"] = double(points) / double(state.iterations());
}

// The whole set per iteration: compare with the script's "for the set".
void BM_RemoveOverlappingContours_WholeSet(benchmark::State& state)
{
    RemoveEach(state, Inputs());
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

// IPAex Gothic's 40 glyphs with the most points, each with six copies around it.
void BM_RemoveOverlappingContours_IpaexGothicSevenCopies(benchmark::State& state)
{
    RemoveEach(state, IpaexCopies());
}
BENCHMARK(BM_RemoveOverlappingContours_IpaexGothicSevenCopies)->Unit(benchmark::kMillisecond);

void BM_FixContourDirections_IpaexGothicSevenCopies(benchmark::State& state)
{
    EachInput(state, IpaexCopies(), [](const Outline& in) {
        Outline o = in;
        benchmark::DoNotOptimize(FixContourDirections(o));
    });
}
BENCHMARK(BM_FixContourDirections_IpaexGothicSevenCopies)->Unit(benchmark::kMillisecond);

void RemoveOnce(benchmark::State& state, const Outline& in)
{
    Outline out;
    int result = 0;
    for (auto _ : state) {
        out.clear();
        result = RemoveOverlappingContours(in, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["out_points"] = double(out.size());
    state.counters["result"] = result;
}

// One closed contour of N random points: about 0.11·N² crossings.
void BM_RemoveOverlappingContours_RandomContour(benchmark::State& state)
{
    RemoveOnce(state, RandomContour(int(state.range(0))));
}
BENCHMARK(BM_RemoveOverlappingContours_RandomContour)->Arg(1000)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One closed contour of N points of a random walk.
void BM_RemoveOverlappingContours_RandomWalk(benchmark::State& state)
{
    RemoveOnce(state, RandomWalk(int(state.range(0))));
}
BENCHMARK(BM_RemoveOverlappingContours_RandomWalk)->Arg(1000)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

void FixOnce(benchmark::State& state, const Outline& in)
{
    for (auto _ : state) {
        Outline o = in;
        benchmark::DoNotOptimize(FixContourDirections(o));
    }
}

void BM_FixContourDirections_RandomContour(benchmark::State& state)
{
    FixOnce(state, RandomContour(int(state.range(0))));
}
BENCHMARK(BM_FixContourDirections_RandomContour)->Arg(1000)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The random contour spread over the whole 16-bit range (each coordinate times 65,
// less 32,500): the direction repair fills every row a contour crosses, and this
// contour crosses 65,000 of them.
void BM_FixContourDirections_RandomContourWholeRange(benchmark::State& state)
{
    Outline in = RandomContour(int(state.range(0)));
    for (CGlyphPoint& p : in) {
        p.x = int16_t(p.x * 65 - 32500);
        p.y = int16_t(p.y * 65 - 32500);
    }
    FixOnce(state, in);
}
BENCHMARK(BM_FixContourDirections_RandomContourWholeRange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The sweep of bench/overlap_sweep.py: every glyph of a dump (KANVEL_OVERLAP_SWEEP,
// written by that script from the fonts setup installs), each drawn twice, is united
// and compared with the glyph's own filling by Qt's rasteriser (the same area, no
// overlap left, TrueType direction). Glyphs whose result differs, or that are refused,
// are listed on standard error; the counters give how many. Without the variable the
// case does nothing.
void BM_RemoveOverlappingContours_SweepOfGlyphsDrawnTwice(benchmark::State& state)
{
    const char* path = std::getenv("KANVEL_OVERLAP_SWEEP");
    if (!path) {
        state.SkipWithError("KANVEL_OVERLAP_SWEEP names no dump");
        return;
    }
    const std::vector<FixtureGlyph> glyphs = ReadGlyphFixture(path);
    std::vector<Outline> inputs;
    inputs.reserve(glyphs.size());
    for (const FixtureGlyph& g : glyphs) {
        Outline twice = g.points;
        twice.insert(twice.end(), g.points.begin(), g.points.end());
        inputs.push_back(std::move(twice));
    }
    std::vector<Outline> outputs(inputs.size());
    std::vector<int> results(inputs.size());
    for (auto _ : state) {
        for (size_t i = 0; i < inputs.size(); ++i) {
            outputs[i].clear();
            results[i] = RemoveOverlappingContours(inputs[i], outputs[i]);
        }
    }
    int refused = 0, differing = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i].points.empty())
            continue;
        if (results[i] < 0) {
            ++refused;
            std::fprintf(stderr, "refused %d: %s %s\n", results[i], glyphs[i].code.c_str(), glyphs[i].name.c_str());
            continue;
        }
        const geotest::FillComparison c = geotest::CompareFills(glyphs[i].points, outputs[i], 0.5, 2);
        if (c.mismatches || c.overlapCells || c.wrongSenseCells) {
            ++differing;
            std::fprintf(stderr, "differs: %s %s: %lld cells of area, %lld of overlap, %lld of direction at %s\n",
                         glyphs[i].code.c_str(), glyphs[i].name.c_str(), (long long)c.mismatches, (long long)c.overlapCells,
                         (long long)c.wrongSenseCells, c.firstProblems.c_str());
        }
    }
    state.counters["glyphs"] = double(glyphs.size());
    state.counters["refused"] = refused;
    state.counters["differing"] = differing;
}
BENCHMARK(BM_RemoveOverlappingContours_SweepOfGlyphsDrawnTwice)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
