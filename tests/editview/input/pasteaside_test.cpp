// Moving a pasted outline aside while it lies on the glyph as a run of equal points:
// partial matches that overlap the real one, several copies already there, shapes
// that differ only by a flag, and a glyph of many equal points.

#include "editview/outlinedrag.h"

#include "pointlists.h"

#include <gtest/gtest.h>

namespace {

using pointlists::E;
using pointlists::O;
using pointlists::Pt;
using pointlists::S;

std::vector<CGlyphPoint> Moved(std::vector<CGlyphPoint> points, int by)
{
    for (CGlyphPoint& p : points) {
        p.x = int16_t(p.x + by);
        p.y = int16_t(p.y - by);
    }
    return points;
}

} // namespace

TEST(PasteAside, MovesByTheStepForEveryCopyAlreadyInPlace)
{
    const std::vector<CGlyphPoint> a = pointlists::Square(0, 0, 100, 100);
    struct Case {
        const char* name;
        std::vector<CGlyphPoint> glyph;
        int want;   // steps moved
    };
    std::vector<CGlyphPoint> twoCopies = a;
    const std::vector<CGlyphPoint> once = Moved(a, 4);
    twoCopies.insert(twoCopies.end(), once.begin(), once.end());
    // The run's first points repeated just before it: a search that restarts after a
    // partial match must still find the run.
    std::vector<CGlyphPoint> overlapping{a[0], a[1], a[0]};
    overlapping.insert(overlapping.end(), a.begin(), a.end());
    std::vector<CGlyphPoint> flagOnly = a;
    flagOnly[2].flags &= uint16_t(~O);
    std::vector<CGlyphPoint> selectedOnly = a;
    for (CGlyphPoint& p : selectedOnly)
        p.flags |= kPointSelected;
    const std::vector<Case> cases{
        {"nothing there", pointlists::Square(500, 500, 600, 600), 0},
        {"one copy", a, 1},
        {"two copies a step apart", twoCopies, 2},
        {"after a partial match", overlapping, 1},
        {"a control point where the run has an on-curve one", flagOnly, 0},
        {"the selection does not count", selectedOnly, 1},
        {"the run longer than the glyph", {a[0], a[1]}, 0},
    };
    for (const Case& c : cases) {
        std::vector<CGlyphPoint> pasted = a;
        OffsetWhileDuplicated(pasted, c.glyph, 4);
        EXPECT_EQ(pasted, Moved(a, 4 * c.want)) << c.name;
    }
}

TEST(PasteAside, AGlyphOfManyEqualPointsIsSearchedCorrectly)
{
    // 3000 equal on-curve points and a run of 1500 of them closed by a distinct one:
    // each position matches almost to the end before it fails.
    std::vector<CGlyphPoint> glyph(3000, Pt(7, 7, O));
    std::vector<CGlyphPoint> run(1500, Pt(7, 7, O));
    run.back() = Pt(7, 7, O | E);
    std::vector<CGlyphPoint> pasted = run;
    OffsetWhileDuplicated(pasted, glyph, 4);
    EXPECT_EQ(pasted, run) << "the end flag is nowhere in the glyph";
    glyph[2999].flags |= E;
    OffsetWhileDuplicated(pasted, glyph, 4);
    EXPECT_EQ(pasted, Moved(run, 4)) << "the run ends the glyph";
    (void)S;
}
