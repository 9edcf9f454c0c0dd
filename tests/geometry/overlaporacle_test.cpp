// Overlap removal on glyphs of real fonts (IPA Gothic, IPAex Mincho and one glyph of
// WenQuanYi Zen Hei, dumped by tools/dump_glyph_outlines.py) overlaid with shifted copies of themselves, checked
// against Qt's path filling: the same area as the input's non-zero fill, no overlap
// left, and the TrueType direction (outer contours clockwise, holes counter-clockwise).
// Contours of random points crossing themselves everywhere, the self-crossing contours
// of the fixtures and glyphs drawn twice are checked against the union that
// python3-booleanoperations (a polygon clipper) makes of them.

#include <gtest/gtest.h>

#include <QProcess>

#include <sstream>

#include "document/kvlcsvfile.h"
#include "geometry/overlapremoval.h"
#include "outlinetestutil.h"
#include "repeatablerandom.h"
#include "require.h"

using namespace geotest;

namespace {

struct Shift {
    int dx, dy;
};

// Diagonal shifts make ordinary crossings; the axis-aligned ones make edges of the
// two copies run along each other; the small one makes many nearly coincident curves.
const Shift kShifts[] = {{37, 23}, {90, 0}, {-61, 45}, {0, -70}, {3, 2}};
constexpr size_t kShiftCount = std::size(kShifts);

void ExpectSameFill(const Outline& input, const Outline& output, double scale, int edgeCells)
{
    const FillComparison c = CompareFills(input, output, scale, edgeCells);
    EXPECT_GT(c.inputCells, 0);
    EXPECT_EQ(c.mismatches, 0) << "area differs from the input's fill at " << c.firstProblems;
    EXPECT_EQ(c.overlapCells, 0) << "output contours overlap at " << c.firstProblems;
    EXPECT_EQ(c.wrongSenseCells, 0) << "output not in TrueType direction at " << c.firstProblems;
}

void CheckOverlaid(const FixtureGlyph& g, Shift s, double scale = 0.5, int edgeCells = 2)
{
    SCOPED_TRACE(g.code + " shifted by " + std::to_string(s.dx) + "," + std::to_string(s.dy));
    const Outline input = Join({g.points, Shifted(g.points, s.dx, s.dy)});
    Outline output;
    EXPECT_EQ(RemoveOverlappingContours(input, output), kOverlapChanged);
    ExpectSameFill(input, output, scale, edgeCells);
}

const FixtureGlyph* Find(const std::vector<FixtureGlyph>& glyphs, const std::string& code)
{
    for (const FixtureGlyph& g : glyphs)
        if (g.code == code)
            return &g;
    return nullptr;
}

} // namespace

TEST(OverlapOracle, GothicGlyphsOverlaidWithShiftedCopies)
{
    const std::vector<FixtureGlyph> glyphs = LoadGlyphFixture("ipag_outlines.txt");
    ASSERT_GE(glyphs.size(), 40u);
    // Two shifts per glyph, taking turns, so that every shift meets every kind of glyph
    // (every glyph in the ordinary build, the turns still taken among the sample's
    // glyphs under the sanitizer).
    for (size_t i = 0, n = 0; i < glyphs.size(); i += testenv::kRealFontGlyphStep, ++n) {
        CheckOverlaid(glyphs[i], kShifts[n % kShiftCount]);
        CheckOverlaid(glyphs[i], kShifts[(n + 2) % kShiftCount]);
    }
}

TEST(OverlapOracle, MinchoGlyphsOverlaidWithShiftedCopies)
{
    // Serifs, tapering strokes and many curves.
    const std::vector<FixtureGlyph> glyphs = LoadGlyphFixture("ipaexm_outlines.txt");
    ASSERT_GE(glyphs.size(), 12u);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        CheckOverlaid(glyphs[i], kShifts[i % kShiftCount]);
        CheckOverlaid(glyphs[i], kShifts[(i + 3) % kShiftCount]);
    }
}

TEST(OverlapOracle, OverlaysThatOnceLostAreas)
{
    // Holes that touch other holes at one crossing, holes crossing outer contours of
    // the other copy, and edges of both copies along each other: each of these once
    // lost or filled a hole, or a whole contour. Checked at a finer grid.
    struct Row {
        const char* file;
        const char* code;
        Shift shift;
    };
    const Row rows[] = {
        {"ipag_regressions.txt", "U+8521", {90, 0}},  {"ipag_regressions.txt", "U+919C", {0, -70}},
        {"ipag_regressions.txt", "U+771E", {200, 150}}, {"ipag_regressions.txt", "U+7FE9", {0, -70}},
        {"ipaexm_outlines.txt", "U+8ED4", {90, 0}},   {"ipaexm_outlines.txt", "U+6022", {-61, 45}},
        {"ipaexm_outlines.txt", "U+7BCC", {-61, 45}},
        // Shifted along its own slanting edges: two curves almost on top of each
        // other between two crossings, where every side test says "filled".
        {"wqy_regressions.txt", "U+5FFD", {3, 2}},
    };
    for (const Row& r : rows) {
        const std::vector<FixtureGlyph> glyphs = LoadGlyphFixture(r.file);
        const FixtureGlyph* g = Find(glyphs, r.code);
        ASSERT_NE(g, nullptr) << r.code;
        CheckOverlaid(*g, r.shift, 1.0, 1);
    }
}

TEST(OverlapOracle, GlyphsAloneKeepTheirArea)
{
    for (const char* file : {"ipag_outlines.txt", "ipaexm_outlines.txt"}) {
        for (const FixtureGlyph& g : LoadGlyphFixture(file)) {
            SCOPED_TRACE(g.code);
            Outline output;
            // The fonts' own outlines have no overlaps; at most points are tidied.
            EXPECT_NE(RemoveOverlappingContours(g.points, output), kOverlapMalformed);
            EXPECT_EQ(Contours(output).size(), Contours(g.points).size());
            ExpectSameFill(g.points, output, 0.3, 2);
        }
    }
}

namespace {

// The union python3-booleanoperations makes of each outline (by
// tests/geometry/union_oracle.py), its curves cut into short lines and its points
// rounded to whole units: one outline per input, in order. Empty when the tool could
// not be run.
std::vector<Outline> UnionsByBooleanOperations(const std::vector<Outline>& inputs)
{
    // tests/geometry/union_oracle.py reads and writes the outlines as lines of text.
    std::ostringstream in;
    for (const Outline& o : inputs) {
        in << "outline\n";
        for (const auto& [s, e] : Contours(o)) {
            in << "contour\n";
            for (int i = s; i <= e; ++i)
                in << o[size_t(i)].x << ' ' << o[size_t(i)].y << ' ' << (o[size_t(i)].IsOnCurve() ? 1 : 0) << '\n';
        }
    }
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {testenv::SourceDir() + QStringLiteral("/tests/geometry/union_oracle.py")});
    p.write(QByteArray::fromStdString(in.str()));
    p.closeWriteChannel();
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    std::vector<Outline> unions;
    std::istringstream out(p.readAllStandardOutput().toStdString());
    std::string word;
    size_t contourStart = 0;
    auto closeContour = [&] {
        if (!unions.empty() && unions.back().size() > contourStart) {
            unions.back()[contourStart].flags |= kPointContourStart;
            unions.back().back().flags |= kPointContourEnd;
        }
    };
    while (out >> word) {
        if (word == "outline" || word == "contour") {
            closeContour();
            if (word == "outline")
                unions.emplace_back();
            contourStart = unions.back().size();
            continue;
        }
        int y = 0;
        out >> y;
        unions.back().push_back(On(std::stoi(word), y));
    }
    closeContour();
    return unions;
}

// The same area as the clipper's union, no overlap left, TrueType direction.
void ExpectSameAsUnion(const Outline& clipperUnion, const Outline& output)
{
    const FillComparison c = CompareFills(clipperUnion, output, 0.5, 2);
    EXPECT_EQ(c.mismatches, 0) << "area differs from the clipper's union at " << c.firstProblems;
    EXPECT_EQ(c.overlapCells, 0) << "output contours overlap at " << c.firstProblems;
    EXPECT_EQ(c.wrongSenseCells, 0) << "output not in TrueType direction at " << c.firstProblems;
}

} // namespace

TEST(OverlapOracle, SelfCrossingRandomContoursUniteAsAPolygonClipperUnitesThem)
{
    // One or two closed contours of points drawn at random in a square, joined in the
    // order drawn, so that they cross themselves and each other everywhere: 5 to 40
    // points in a square of 1000 units, some with off-curve points, and 5 to 20 on a
    // lattice of 61 × 61 points 10 units apart, where many share a line or a place.
    struct Set {
        int count;
        int side;         // coordinates 0 to side − 1 ...
        int step;         // ... times this
        int morePoints;   // up to this many points besides the first five
        bool curves;
    };
    // Besides, contours of 50 to 500 points with and without curves, where a fifth of
    // such contours once came back with a wrong area and some unchanged.
    const Set sets[] = {{60, 1001, 1, 35, false}, {30, 1001, 1, 35, true}, {40, 61, 10, 15, false},
                        {6, 1001, 1, 450, false},   {5, 1001, 1, 200, true}};
    RepeatableRandom rng(2024);
    std::vector<Outline> inputs;
    for (const Set& set : sets) {
        for (int c = 0; c < set.count; ++c) {
            Outline o;
            for (int k = 0, contours = 1 + rng.Below(2); k < contours; ++k) {
                const size_t first = o.size();
                const int fewest = set.morePoints > 100 ? 50 : 5;
                for (int i = 0, n = fewest + rng.Below(set.morePoints + 1); i < n; ++i) {
                    const bool off = set.curves && i > 0 && rng.Below(3) == 0;
                    const int x = set.step * rng.Below(set.side), y = set.step * rng.Below(set.side);
                    o.push_back(off ? Off(x, y) : On(x, y));
                }
                o[first].flags |= kPointContourStart;
                o.back().flags |= kPointContourEnd;
            }
            inputs.push_back(std::move(o));
        }
    }
    const std::vector<Outline> unions = UnionsByBooleanOperations(inputs);
    KV_REQUIRE(unions.size() == inputs.size()) << "python3-booleanoperations could not be run";

    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE("outline " + std::to_string(i));
        Outline output;
        // Changed, or unchanged for the few simple polygons among them: never refused.
        const int result = RemoveOverlappingContours(inputs[i], output);
        EXPECT_GE(result, kOverlapUnchanged);
        ExpectSameAsUnion(unions[i], output);
    }
}

TEST(OverlapOracle, SelfCrossingContoursOfTheFixturesUniteAsAPolygonClipperUnitesThem)
{
    // Contours of 22, 29 and 40 random points in the program's glyph-point CSV: the
    // first once lost a piece and kept a counter-clockwise one, the other two came
    // back unchanged.
    std::vector<Outline> inputs;
    for (const char* name : {"self-crossing-22.csv", "self-crossing-29.csv", "self-crossing-40.csv"}) {
        Outline points;
        int width = 0;
        ASSERT_TRUE(CKVLCSVFile::ReadGlyphPoints(
            testenv::SourceDir() + QStringLiteral("/tests/geometry/data/overlap/") + QString::fromLatin1(name), points,
            width))
            << name;
        inputs.push_back(points);
    }
    const std::vector<Outline> unions = UnionsByBooleanOperations(inputs);
    KV_REQUIRE(unions.size() == inputs.size()) << "python3-booleanoperations could not be run";
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE("fixture " + std::to_string(i));
        Outline output;
        EXPECT_EQ(RemoveOverlappingContours(inputs[i], output), kOverlapChanged);
        ExpectSameAsUnion(unions[i], output);
        // Every contour now runs with the filled area on its right, none crossing.
        Outline again;
        EXPECT_NE(RemoveOverlappingContours(output, again), kOverlapFailed);
        ExpectSameFill(output, again, 0.5, 2);
    }
}

TEST(OverlapOracle, GlyphsDrawnTwiceKeepTheirArea)
{
    // Every contour of a glyph twice, as a glyph pasted onto itself: the counters of
    // these once came back filled or changed (IPA Gothic's U+64F1, and glyphs of
    // FreeSans and FreeSerif with small counters and touching contours).
    const std::vector<FixtureGlyph> glyphs = LoadGlyphFixture("doubled_glyphs.txt");
    ASSERT_GE(glyphs.size(), 23u);
    std::vector<Outline> inputs;
    for (const FixtureGlyph& g : glyphs)
        inputs.push_back(Join({g.points, g.points}));
    const std::vector<Outline> unions = UnionsByBooleanOperations(inputs);
    KV_REQUIRE(unions.size() == inputs.size()) << "python3-booleanoperations could not be run";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        SCOPED_TRACE(glyphs[i].code + " (glyph " + std::to_string(i) + " of the fixture)");
        Outline output;
        EXPECT_EQ(RemoveOverlappingContours(inputs[i], output), kOverlapChanged);
        ExpectSameAsUnion(unions[i], output);
        // The glyph alone fills the same: finer than the clipper's chords allow.
        ExpectSameFill(glyphs[i].points, output, 1.0, 1);
    }
}
