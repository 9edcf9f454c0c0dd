// The glyph instruction generator: byte-exact programs for small outlines, the choice
// of function by stem group, point numbering past stray points, the push encodings,
// the limits that drop a pass, and the checks that tie the programs to the default
// hinting tables and to maxp.

#include "fontfile/defaulttables.h"
#include "fontfile/instructiongenerator.h"

#include "glyfoutlines.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using glyfoutline::AddContour;

// A clockwise rectangle (outer contours run clockwise).
void AddBox(std::vector<CGlyphPoint>& outline, int x0, int y0, int x1, int y1)
{
    AddContour(outline, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}

// The stack values of the first CALL of a pass's values (function number first).
std::vector<uint16_t> PassValues(const std::vector<CGlyphPoint>& outline, bool horizontal)
{
    std::vector<int32_t> numbers(outline.size());
    for (size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = int32_t(i);
    return GenerateHintPass(CollectHintEdges(outline, horizontal), horizontal, numbers).values;
}

TEST(InstructionGenerator, NoStraightEdgesGiveTheClosingInstructionsAlone)
{
    EXPECT_EQ(GenerateGlyphProgram({}).bytes, (Bytes{0x00, 0x30, 0x31}));
    std::vector<CGlyphPoint> diamond;
    AddContour(diamond, {{0, 50}, {50, 100}, {100, 50}, {50, 0}});
    const GlyphProgram p = GenerateGlyphProgram(diamond);
    EXPECT_EQ(p.bytes, (Bytes{0x00, 0x30, 0x31}));
    EXPECT_EQ(p.maxStackDepth, 0);
}

TEST(InstructionGenerator, SquareGivesOneLinkPerDirection)
{
    std::vector<CGlyphPoint> square;
    AddBox(square, 0, 0, 100, 100);
    const GlyphProgram p = GenerateGlyphProgram(square);
    EXPECT_EQ(p.bytes, (Bytes{0xB3, 0x02, 0x64, 0x00, 0x00, 0x2B, 0x00, 0xB3, 0x03, 0x64, 0x01, 0x00, 0x2B, 0x30, 0x31}));
    EXPECT_EQ(p.maxStackDepth, 4);
}

TEST(InstructionGenerator, StemsPairOnlyWithin127Units)
{
    for (const auto& [width, paired] : {std::pair{127, true}, std::pair{128, false}, std::pair{1, true}}) {
        std::vector<CGlyphPoint> bar;
        AddBox(bar, 10, 0, 10 + width, 40);
        const auto values = PassValues(bar, false);
        if (paired)
            EXPECT_EQ(values, (std::vector<uint16_t>{0, 0, uint16_t(width), 2})) << width;
        else
            EXPECT_TRUE(values.empty()) << width;
    }
}

TEST(InstructionGenerator, FunctionFollowsTheSizesOfTheGroup)
{
    // A left edge at x = 0 of one tall contour, and n right edges at x = 50 made of
    // boxes whose left edges sit at x = 0 too: each box adds one S and one T edge.
    struct Case {
        int boxes;
        std::vector<uint16_t> head;   // function, then the first values
    };
    // Boxes stacked in y, each its own contour: rising edges at x = 0 (one per box),
    // falling edges at x = 50.
    const std::vector<Case> cases = {
        {1, {0, 0, 50, 2}},                   // nS 0, nT 1: function 0
        {4, {15, 0, 4, 8, 12, 50, 2, 6, 10, 14}},   // nS 3, nT 4: function 4·3 + 4 − 1
        {5, {19, 0, 4, 4, 8, 12, 16, 50, 2, 4, 6, 10, 14, 18}},   // nS 4, nT 5
    };
    for (const Case& c : cases) {
        std::vector<CGlyphPoint> outline;
        for (int k = 0; k < c.boxes; ++k)
            AddBox(outline, 0, k * 100, 50, k * 100 + 60);
        EXPECT_EQ(PassValues(outline, false), c.head) << c.boxes;
    }

    // One left edge facing five right edges on one line: function 18 with the count 4.
    std::vector<CGlyphPoint> comb;
    AddContour(comb, {{0, 0},   {0, 500},  {50, 500}, {50, 420}, {60, 420}, {60, 380}, {50, 380}, {50, 320},
                      {60, 320}, {60, 280}, {50, 280}, {50, 220}, {60, 220}, {60, 180}, {50, 180}, {50, 120},
                      {60, 120}, {60, 80},  {50, 80},  {50, 0}});
    const auto values = PassValues(comb, false);
    ASSERT_GE(values.size(), 8u);
    EXPECT_EQ(std::vector<uint16_t>(values.begin(), values.begin() + 9),
              (std::vector<uint16_t>{18, 0, 50, 2, 4, 6, 10, 14, 18}));

    // Four or more S edges with one T edge: function 17.
    std::vector<CGlyphPoint> many;
    AddContour(many, {{0, 0}, {0, 100}, {50, 100}, {50, 0}});
    for (int k = 1; k <= 4; ++k)
        AddContour(many, {{0, k * 200}, {0, k * 200 + 50}, {-20, k * 200 + 50}, {-20, k * 200 + 60}, {-30, k * 200 + 60}, {-30, k * 200}});
    const auto seventeen = PassValues(many, false);
    ASSERT_FALSE(seventeen.empty());
    EXPECT_EQ(seventeen[0], 17);
    EXPECT_EQ(seventeen[2], 4);   // nS
}

TEST(InstructionGenerator, PushesUseTheShortestForms)
{
    HintPass pass;
    pass.values = {1, 2, 3, 4, 5, 6, 7, 8, 9};   // nine byte values
    pass.calls = {0x2B};
    Bytes program;
    ASSERT_TRUE(MakeGlyphInstruction_Instruction(program, pass));
    EXPECT_EQ(program, (Bytes{0x40, 9, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0x2B}));

    pass.values = {0, 300, 301, 7};
    program.clear();
    ASSERT_TRUE(MakeGlyphInstruction_Instruction(program, pass));
    // Pushed last first: a byte run, a word run, a byte run.
    EXPECT_EQ(program, (Bytes{0xB0, 7, 0xB9, 0x01, 0x2D, 0x01, 0x2C, 0xB0, 0, 0x2B}));

    // A run longer than 255 is split.
    pass.values.assign(300, 1);
    program.clear();
    ASSERT_TRUE(MakeGlyphInstruction_Instruction(program, pass));
    EXPECT_EQ(program[0], 0x40);
    EXPECT_EQ(program[1], 255);
    EXPECT_EQ(program[2 + 255], 0x40);
    EXPECT_EQ(program[2 + 255 + 1], 45);
}

TEST(InstructionGenerator, PointNumbersSkipStrayPointsAndUseWordsFrom256)
{
    std::vector<CGlyphPoint> outline;
    outline.emplace_back(int16_t(500), int16_t(500), kPointOnCurve);   // stray: outside every contour
    for (int k = 0; k < 64; ++k)
        AddContour(outline, {{k * 300, 0}, {k * 300 + 50, 80}, {k * 300 + 100, 0}, {k * 300 + 50, -80}});   // no straight edge
    AddBox(outline, 0, 1000, 100, 1100);   // points 256 to 259 once the stray point is gone
    const GlyphProgram p = GenerateGlyphProgram(outline);
    // x pass: CALL 0 with a = 256, d = 100, T = 258.
    const Bytes expectedX = {0xB8, 0x01, 0x02, 0xB0, 0x64, 0xB8, 0x01, 0x00, 0xB0, 0x00, 0x2B, 0x00};
    ASSERT_GE(p.bytes.size(), expectedX.size());
    EXPECT_EQ(Bytes(p.bytes.begin(), p.bytes.begin() + ptrdiff_t(expectedX.size())), expectedX);
}

TEST(InstructionGenerator, OnePointContoursFormNoEdge)
{
    std::vector<CGlyphPoint> outline;
    outline.emplace_back(int16_t(0), int16_t(0), uint16_t(kPointOnCurve | kPointContourStart | kPointContourEnd));
    AddBox(outline, 0, 0, 100, 100);
    const HintEdges edges = CollectHintEdges(outline, false);
    EXPECT_EQ(edges.rising.size(), 1u);
    EXPECT_EQ(edges.falling.size(), 1u);
}

TEST(InstructionGenerator, AnOverlongPassIsDroppedAlone)
{
    // Each thin bar gives 4 values in x, and nothing in y as it is taller than 127
    // units: 1537 bars give more than 6144 x values.
    std::vector<CGlyphPoint> outline;
    for (int k = 0; k < 1537; ++k)
        AddBox(outline, k * 20, 0, k * 20 + 10, 200);
    AddBox(outline, 0, 6000, 300, 6050);   // one y stem (and no x stem: 300 is too wide)
    const GlyphProgram p = GenerateGlyphProgram(outline);
    // Nothing of the x pass: the program starts with SVTCA[y].
    ASSERT_FALSE(p.bytes.empty());
    EXPECT_EQ(p.bytes.front(), 0x00);
    EXPECT_EQ(Bytes(p.bytes.end() - 3, p.bytes.end()), (Bytes{0x2B, 0x30, 0x31}));
    EXPECT_EQ(p.maxStackDepth, 4);
}

TEST(InstructionGenerator, ProgramsRunOnlyOnTheDefaultTables)
{
    const Bytes fpgm = DefaultFpgmBytes();
    const Bytes prep = DefaultPrepBytes();
    Bytes cvt;
    for (int16_t v : DefaultCvtValues()) {
        cvt.push_back(uint8_t(uint16_t(v) >> 8));
        cvt.push_back(uint8_t(v));
    }
    EXPECT_TRUE(AreDefaultHintingTables(fpgm, prep, cvt));
    Bytes otherFpgm = fpgm;
    otherFpgm[3] ^= 1;
    EXPECT_FALSE(AreDefaultHintingTables(otherFpgm, prep, cvt));
    EXPECT_FALSE(AreDefaultHintingTables(fpgm, Bytes(prep.begin(), prep.end() - 1), cvt));
    Bytes otherCvt = cvt;
    otherCvt.back() = 0;
    EXPECT_FALSE(AreDefaultHintingTables(fpgm, prep, otherCvt));
    EXPECT_FALSE(AreDefaultHintingTables({}, {}, {}));
}

TEST(InstructionGenerator, MaxpCoversTheDefaultPrograms)
{
    sfnt_maxp maxp;
    maxp.version = 0x00010000;
    maxp.maxFunctionDefs = 3;
    maxp.maxStackElements = 1;
    CoverDefaultHintingInMaxp(maxp, 2500);
    EXPECT_EQ(maxp.maxFunctionDefs, 20);
    EXPECT_EQ(maxp.maxStackElements, 2500);
    EXPECT_EQ(maxp.maxZones, 1);
    // Never lowered.
    maxp.maxFunctionDefs = 64;
    maxp.maxZones = 2;
    CoverDefaultHintingInMaxp(maxp, 10);
    EXPECT_EQ(maxp.maxFunctionDefs, 64);
    EXPECT_EQ(maxp.maxStackElements, 2500);
    EXPECT_EQ(maxp.maxZones, 2);
    sfnt_maxp short05;
    short05.version = sfnt_maxp::kVersion05;
    CoverDefaultHintingInMaxp(short05, 10);
    EXPECT_EQ(short05.maxFunctionDefs, 0);
}

} // namespace
