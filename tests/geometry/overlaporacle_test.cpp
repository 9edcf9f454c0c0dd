// Overlap removal on glyphs of real fonts (IPA Gothic, IPAex Mincho and one glyph of
// WenQuanYi Zen Hei, dumped by tools/dump_glyph_outlines.py) overlaid with shifted copies of themselves, checked
// against Qt's path filling: the same area as the input's non-zero fill, no overlap
// left, and the TrueType direction (outer contours clockwise, holes counter-clockwise).

#include <gtest/gtest.h>

#include "geometry/overlapremoval.h"
#include "outlinetestutil.h"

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
    // Two shifts per glyph, taking turns, so that every shift meets every kind of glyph.
    for (size_t i = 0; i < glyphs.size(); ++i) {
        CheckOverlaid(glyphs[i], kShifts[i % kShiftCount]);
        CheckOverlaid(glyphs[i], kShifts[(i + 2) % kShiftCount]);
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
