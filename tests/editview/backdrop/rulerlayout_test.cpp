// The rulers' tick layout: the five zoom regimes with their steps, tick lengths and
// labels, the start of the tick run, negative values, and the marker colour.

#include "editview/rulerlayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const KvRulerTick* TickAt(const std::vector<KvRulerTick>& ticks, int64_t value)
{
    const auto it = std::find_if(ticks.begin(), ticks.end(), [&](const KvRulerTick& t) { return t.value == value; });
    return it == ticks.end() ? nullptr : &*it;
}

} // namespace

TEST(RulerLayout, EachZoomFallsInItsRegimeAtTheBoundaries)
{
    struct Case {
        double zoom;
        char regime;
        int step;
    };
    const Case cases[] = {
        {20.0, 'A', 1},  {4.0, 'A', 1},    {3.999, 'B', 10}, {0.5, 'B', 10},   {0.4999, 'C', 20},
        {0.25, 'C', 20}, {0.2499, 'D', 100}, {0.05, 'D', 100}, {0.0499, 'E', 1000}, {0.01, 'E', 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        const KvRulerRegime r = RulerRegimeFor(c.zoom);
        EXPECT_EQ(r.name, c.regime);
        EXPECT_EQ(r.step, c.step);
    }
}

TEST(RulerLayout, TickLengthsAndLabelsFollowTheRegime)
{
    // value → (offset, label) for one zoom of each regime.
    struct Row {
        double zoom;
        int64_t value;
        int offset;
        bool label;
    };
    const Row rows[] = {
        // A below zoom 8: five lengths, labels every 100.
        {5.0, 300, 4, true}, {5.0, 350, 7, false}, {5.0, 360, 10, false}, {5.0, 365, 13, false}, {5.0, 366, 16, false},
        // A from zoom 8: labels every 10 as well.
        {8.0, 360, 10, true}, {8.0, 365, 13, false},
        // B: every 10; 6 at hundreds (labelled), 10 at fifties.
        {1.0, 200, 6, true}, {1.0, 150, 10, false}, {1.0, 160, 14, false},
        // C: every 20; 6 at two hundreds (labelled), 10 at hundreds.
        {0.3, 400, 6, true}, {0.3, 300, 10, false}, {0.3, 320, 14, false},
        // D: every 100; 6 at thousands (labelled), 10 at five hundreds.
        {0.1, 2000, 6, true}, {0.1, 1500, 10, false}, {0.1, 1600, 14, false},
        // E: every 1000; 6 at ten thousands (labelled), 10 at five thousands.
        {0.02, 10000, 6, true}, {0.02, 5000, 10, false}, {0.02, 6000, 14, false},
        // Negative values test like their absolute values.
        {1.0, -50, 10, false}, {1.0, -100, 6, true}, {5.0, -5, 13, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "zoom " << r.zoom << " value " << r.value);
        const KvRulerRegime regime = RulerRegimeFor(r.zoom);
        EXPECT_EQ(RulerTickOffset(regime, r.value), r.offset);
        EXPECT_EQ(RulerTickHasLabel(regime, r.value, r.zoom), r.label);
    }
    EXPECT_EQ(RulerLabelText(-1500), QStringLiteral("-1500"));
}

TEST(RulerLayout, TicksCoverTheVisibleRangeAtTheirScreenPositions)
{
    // Regime B at zoom 0.75: logical −120 … 600 is font units −160 … 800.
    const std::vector<KvRulerTick> ticks = RulerTicks(0.75, -120, 600);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().value, -160);
    EXPECT_EQ(ticks.back().value, 790);   // 800 is not below 600 / 0.75
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i].value - ticks[i - 1].value, 10);
    const KvRulerTick* t = TickAt(ticks, 130);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->position, 98);   // 97.5 rounds away from zero
    const KvRulerTick* n = TickAt(ticks, -130);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->position, -98);
    EXPECT_TRUE(TickAt(ticks, 0)->label);
    EXPECT_TRUE(TickAt(ticks, -100)->label);

    // The start is truncated towards zero to a multiple of the step: in regime D from
    // logical −57 (font −570) the first tick is −500.
    EXPECT_EQ(RulerTicks(0.1, -57, 100).front().value, -500);
    // Regime A ticks every unit from trunc(low / z).
    const std::vector<KvRulerTick> fine = RulerTicks(10.0, 25, 80);
    EXPECT_EQ(fine.front().value, 2);
    EXPECT_EQ(fine.back().value, 7);
    EXPECT_EQ(fine.size(), 6u);
}

TEST(RulerLayout, VerticalHighlightsComeEveryTenUnitsInTheFinestRegime)
{
    const std::vector<KvRulerTick> highlights = VerticalRulerHighlights(5.0, -130, 260);
    ASSERT_FALSE(highlights.empty());
    EXPECT_EQ(highlights.front().value, -20);
    for (const KvRulerTick& t : highlights)
        EXPECT_EQ(t.value % 10, 0);
    // Elsewhere they follow the ticks.
    EXPECT_EQ(VerticalRulerHighlights(1.0, -130, 260), RulerTicks(1.0, -130, 260));
}

TEST(RulerLayout, NoTicksForAZoomThatIsNotPositive)
{
    EXPECT_TRUE(RulerTicks(0.0, 0, 500).empty());
    EXPECT_TRUE(RulerTicks(-1.0, 0, 500).empty());
    EXPECT_TRUE(RulerTicks(std::nan(""), 0, 500).empty());
}

TEST(RulerLayout, MarkerColourLightensEachChannelByAThird)
{
    EXPECT_EQ(RulerMarkerColour(0xF0F0F0), 0xF5F5F5u);   // 240 + 15 / 3
    EXPECT_EQ(RulerMarkerColour(0x000000), 0x555555u);
    EXPECT_EQ(RulerMarkerColour(0x30A0FF), 0x75BFFFu);   // 0x30 → 48 + 69, 0xA0 → 160 + 31
}
