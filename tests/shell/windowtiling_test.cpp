// The layouts of the arrangement of all instances' windows, as plain maths: the tile
// grid for each count on landscape and portrait work areas, which window takes which
// cell, the cascade's runs, and that no window means no move.

#include "shell/windowtiling.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const KvWinRect kLandscape{0, 0, 1200, 800};
const KvWinRect kPortrait{0, 0, 800, 1200};

// A window of that handle whose normal rectangle is centred on (cx, cy).
KvArrangedWindow At(KvWindowHandle window, int cx, int cy)
{
    return {window, {cx - 50, cy - 50, cx + 50, cy + 50}, true};
}

std::vector<int> Handles(const std::vector<KvWindowMove>& moves)
{
    std::vector<int> handles;
    for (const KvWindowMove& m : moves)
        handles.push_back(int(m.window));
    return handles;
}

}   // namespace

TEST(WindowTiling, TileGridForOneToNineWindows)
{
    struct Case {
        int count;
        KvTileGrid landscape, portrait;
    };
    const Case cases[] = {
        {0, {0, 0}, {0, 0}}, {1, {1, 1}, {1, 1}}, {2, {2, 1}, {1, 2}}, {3, {2, 2}, {2, 2}}, {4, {2, 2}, {2, 2}},
        {5, {3, 2}, {2, 3}}, {6, {3, 2}, {2, 3}}, {7, {3, 3}, {3, 3}}, {8, {3, 3}, {3, 3}}, {9, {3, 3}, {3, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TileGrid(c.count, kLandscape), c.landscape) << c.count;
        EXPECT_EQ(TileGrid(c.count, kPortrait), c.portrait) << c.count;
    }
    // A square work area counts as landscape.
    EXPECT_EQ(TileGrid(2, {0, 0, 500, 500}), (KvTileGrid{2, 1}));
}

TEST(WindowTiling, TilesGoToTheNearestWindowCellByCell)
{
    // Five windows on a landscape area: 3 × 2 cells of 400 × 400, each taken in turn by
    // the remaining window nearest to it.
    const std::vector<KvArrangedWindow> windows{At(1, 1100, 700), At(2, 150, 150), At(3, 650, 120),
                                                At(4, 300, 700), At(5, 1000, 100)};
    const std::vector<KvWindowMove> moves = TileLayout(windows, kLandscape);
    const std::vector<KvWindowMove> expected{{2, {0, 0, 400, 400}}, {3, {400, 0, 800, 400}},
                                             {5, {800, 0, 1200, 400}}, {4, {0, 400, 400, 800}},
                                             {1, {400, 400, 800, 800}}};
    EXPECT_EQ(moves, expected);

    // Three windows: 2 × 2 with the last cell left empty; a window whose placement could
    // not be read is keyed 0 and so takes the first cell.
    KvArrangedWindow unknown{9, {}, false};
    const std::vector<KvWindowMove> three = TileLayout({At(7, 900, 700), unknown, At(8, 100, 700)}, kLandscape);
    EXPECT_EQ(three, (std::vector<KvWindowMove>{{9, {0, 0, 600, 400}}, {7, {600, 0, 1200, 400}},
                                                {8, {0, 400, 600, 800}}}));

    // Portrait, six windows: two columns of three rows.
    std::vector<KvArrangedWindow> six;
    for (int i = 0; i < 6; ++i)
        six.push_back(At(KvWindowHandle(i + 1), 200 + (i % 2) * 400, 200 + (i / 2) * 400));
    const std::vector<KvWindowMove> portrait = TileLayout(six, kPortrait);
    ASSERT_EQ(portrait.size(), 6u);
    EXPECT_EQ(portrait[5], (KvWindowMove{6, {400, 800, 800, 1200}}));
}

TEST(WindowTiling, SideBySideAndStackedSplitTheWorkAreaInCentreOrder)
{
    const KvWinRect work{10, 20, 1210, 820};
    const std::vector<KvArrangedWindow> windows{At(1, 900, 100), At(2, 100, 900), At(3, 500, 500)};
    EXPECT_EQ(SideBySideLayout(windows, work),
              (std::vector<KvWindowMove>{{2, {10, 20, 410, 820}}, {3, {410, 20, 810, 820}}, {1, {810, 20, 1210, 820}}}));
    // 800 / 3: rows of 266, the remainder left at the bottom.
    EXPECT_EQ(StackedLayout(windows, work),
              (std::vector<KvWindowMove>{{1, {10, 20, 1210, 286}}, {3, {10, 286, 1210, 552}}, {2, {10, 552, 1210, 818}}}));
    // Equal centres keep the order the instances were found in.
    EXPECT_EQ(Handles(SideBySideLayout({At(5, 300, 0), At(4, 300, 0)}, work)), (std::vector<int>{5, 4}));
}

TEST(WindowTiling, NoWindowMovesNothing)
{
    EXPECT_TRUE(SideBySideLayout({}, kLandscape).empty());
    EXPECT_TRUE(StackedLayout({}, kLandscape).empty());
    EXPECT_TRUE(TileLayout({}, kLandscape).empty());
    // The cascade always places this frame, even alone.
    EXPECT_EQ(CascadeLayout({}, 42, 300, 200, kLandscape, 96, 96, 20),
              (std::vector<KvWindowMove>{{42, {0, 0, 300, 200}}}));
}

TEST(WindowTiling, CascadeRunsAndWrapsWithThisFrameLastAndItsSize)
{
    // Step 10 + caption 20 = 30 pixels at 96 dpi; a window within 40 of the bottom
    // starts a new run one step further right.
    std::vector<KvArrangedWindow> others;
    for (int i = 1; i <= 8; ++i)
        others.push_back(At(KvWindowHandle(i), 1000 - i * 10, 1000 - i * 10));   // nearest the origin last
    const std::vector<KvWindowMove> moves = CascadeLayout(others, 99, 50, 40, {0, 0, 200, 150}, 96, 96, 20);
    EXPECT_EQ(Handles(moves), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 99}));
    const int expected[][2] = {{0, 0}, {30, 30}, {60, 60}, {90, 90}, {30, 0}, {60, 30}, {90, 60}, {120, 90}, {60, 0}};
    ASSERT_EQ(moves.size(), std::size(expected));
    for (size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].rect, KvWinRect::FromSize(expected[i][0], expected[i][1], 50, 40)) << i;
    }

    // A narrow area: x comes back to the left edge before y reaches the bottom. At 192
    // dpi the step doubles its fixed part and the margins double.
    const std::vector<KvWindowMove> narrow = CascadeLayout({At(1, 0, 0), At(2, 10, 10), At(4, 20, 20)}, 3, 50, 40,
                                                           {100, 0, 220, 400}, 96, 96, 20);
    EXPECT_EQ(narrow[2].rect.left, 160);
    EXPECT_EQ(narrow[3].rect.left, 100);   // 190 + 40 reaches 220
    EXPECT_EQ(narrow[3].rect.top, 90);
    const std::vector<KvWindowMove> hiDpi = CascadeLayout({At(1, 0, 0)}, 3, 50, 40, {0, 0, 1000, 1000}, 192, 192, 20);
    EXPECT_EQ(hiDpi[1].rect.left, 40);
}
