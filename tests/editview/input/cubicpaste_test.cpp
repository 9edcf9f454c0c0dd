// The cubic editor's outline block ("PellaneFormat") as the paste takes it: cubics
// close to a quadratic become one control point, others a fitted chain, the contours
// come out reversed, and a block that ends inside a curve never reads past its last
// record.

#include "editview/outlinedrag.h"

#include "pointlists.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using pointlists::E;
using pointlists::O;
using pointlists::Pt;
using pointlists::S;
using pointlists::Show;

KvOutlineBlock CubicBlock(uint16_t unitsPerEm, std::vector<CGlyphPoint> points)
{
    KvOutlineBlock block;
    block.ascent = 880;
    block.descent = 120;
    block.unitsPerEm = unitsPerEm;
    block.points = std::move(points);
    return block;
}

void ExpectWellFormed(const std::vector<CGlyphPoint>& points)
{
    size_t first = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        ASSERT_EQ(points[i].IsContourStart(), i == first) << i << Show(points);
        if (points[i].IsContourEnd()) {
            ASSERT_GE(i - first + 1, 3u);
            ASSERT_TRUE(points[first].IsOnCurve());
            first = i + 1;
        }
    }
    ASSERT_EQ(first, points.size());
}

} // namespace

TEST(CubicPaste, ARaisedQuadraticBecomesOneControlPointAndTheContourIsReversed)
{
    // The cubic (0,0) (33,67) (67,67) (100,0) is the quadratic through (50,100) raised
    // to third degree; below it a square closes the contour.
    const KvOutlineBlock block = CubicBlock(1000, {Pt(0, 0, S | O), Pt(33, 67, 0), Pt(67, 67, 0), Pt(100, 0, O),
                                                   Pt(100, -100, O), Pt(0, -100, E | O | kPointSelected)});
    const std::optional<std::vector<CGlyphPoint>> out = CubicOutlineForPaste(block, 1000, 0.8);
    ASSERT_TRUE(out);
    // M = ((1.5·C1 − 0.5·L) + (1.5·C2 − 0.5·E)) / 2 = (50, 100.5), rounded half away.
    const std::vector<CGlyphPoint> expected{Pt(0, 0, S | O), Pt(0, -100, O), Pt(100, -100, O), Pt(100, 0, O),
                                            Pt(50, 101, E)};
    EXPECT_EQ(Show(*out), Show(expected));
}

TEST(CubicPaste, AnSCurveBecomesAChainThatStaysNearIt)
{
    const KvOutlineBlock block = CubicBlock(1000, {Pt(0, 0, S | O), Pt(0, 600, 0), Pt(600, -400, 0),
                                                   Pt(600, 200, O), Pt(300, 500, E | O)});
    const std::optional<std::vector<CGlyphPoint>> out = CubicOutlineForPaste(block, 1000, 0.8);
    ASSERT_TRUE(out);
    ExpectWellFormed(*out);
    int controls = 0;
    for (const CGlyphPoint& p : *out)
        controls += p.IsOnCurve() ? 0 : 1;
    EXPECT_GE(controls, 2) << Show(*out);
    // Reversed: the start stays, the last on-curve record comes next.
    EXPECT_EQ(out->front().x, 0);
    EXPECT_EQ((*out)[1].x, 300);
    EXPECT_EQ((*out)[1].y, 500);
}

TEST(CubicPaste, ScalesByTheEmsAndRefusesWhatItCannotScaleOrThatIsTooSmall)
{
    const std::vector<CGlyphPoint> square{Pt(0, 0, S | O), Pt(0, 2048, O), Pt(2048, 2048, O), Pt(2048, 0, E | O)};
    const std::optional<std::vector<CGlyphPoint>> halved = CubicOutlineForPaste(CubicBlock(2048, square), 1024, 0.8);
    ASSERT_TRUE(halved);
    EXPECT_EQ(Show(*halved), Show({Pt(0, 0, S | O), Pt(1024, 0, O), Pt(1024, 1024, O), Pt(0, 1024, E | O)}));

    EXPECT_FALSE(CubicOutlineForPaste(CubicBlock(0, square), 1000, 0.8)) << "no em to scale from";
    EXPECT_FALSE(CubicOutlineForPaste(CubicBlock(1000, {Pt(0, 0, S | O), Pt(5, 5, E | O)}), 1000, 0.8));
}

TEST(CubicPaste, ABlockEndingInsideACurveClosesItToTheContourStart)
{
    // Table of blocks cut short: the second control point is the last record without
    // an end flag, or a lone control point ends the block.
    const std::vector<std::vector<CGlyphPoint>> cases{
        {Pt(0, 0, S | O), Pt(400, 0, O), Pt(400, 300, 0), Pt(0, 300, 0)},
        {Pt(0, 0, S | O), Pt(400, 0, O), Pt(400, 400, O), Pt(0, 300, 0)},
        {Pt(0, 0, S | O), Pt(400, 0, O), Pt(400, 300, O), Pt(200, 300, 0), Pt(0, 300, 0)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::optional<std::vector<CGlyphPoint>> out = CubicOutlineForPaste(CubicBlock(1000, cases[i]), 1000, 0.8);
        ASSERT_TRUE(out) << i;
        ExpectWellFormed(*out);
        // Fitted control points may stand a unit or two outside the curve's hull.
        for (const CGlyphPoint& p : *out) {
            EXPECT_GE(p.x, -2) << i;
            EXPECT_LE(p.x, 402) << i;
            EXPECT_GE(p.y, -2) << i;
            EXPECT_LE(p.y, 402) << i;
        }
    }
}
