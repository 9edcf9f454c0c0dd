// The arithmetic behind the edit view's keys, wheels, scroll bars and touch gestures,
// and the popup menus as data: which menu a place gets and what each one holds.

#include "editview/viewinput.h"
#include "editview/viewpopup.h"
#include "pointlists.h"

#include <gtest/gtest.h>

using namespace KvViewInput;

namespace {

using pointlists::Pt;

// Two contours: 0..3 and 4..6.
std::vector<CGlyphPoint> TwoContours()
{
    // 0x0101 opens a contour and 0x0201 closes it. The contours differ in length, four points and
    // three, so a wrap that uses the wrong contour's bounds lands on a visibly wrong index.
    return {Pt(0, 0, 0x0101), Pt(10, 0, 1), Pt(10, 10, 1), Pt(0, 10, 0x0201),
            Pt(20, 0, 0x0101), Pt(30, 0, 1), Pt(25, 9, 0x0201)};
}

// The indexes come out in ascending order, so an expected list has to be written sorted to compare
// equal.
std::vector<int> SelectedOf(const std::vector<CGlyphPoint>& points)
{
    std::vector<int> out;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i].flags & kPointSelected)
            out.push_back(int(i));
    }
    return out;
}

// Starts from a fresh list in which no point is selected. The indexes are not checked, so they
// must lie in 0..6.
std::vector<CGlyphPoint> WithSelected(std::vector<int> indexes)
{
    std::vector<CGlyphPoint> points = TwoContours();
    for (int i : indexes)
        points[size_t(i)].flags |= kPointSelected;
    return points;
}

} // namespace

TEST(NudgeStep, FollowsZoomShiftAndCtrl)
{
    struct Case {
        double zoom;
        bool ctrl, shift;
        int step;
    };
    // Shift multiplies the plain step by four (2 to 8 at 1.5, 1 to 4 at 2.5), and Ctrl gives 1
    // whatever the zoom, even with Shift held. Zoom 2.0 still steps by 2 while 2.5 steps by 1, so
    // the change lies above 2.0.
    const Case cases[] = {{0.5, false, false, 4}, {1.0, false, true, 16}, {1.5, false, false, 2},
                          {1.5, false, true, 8},  {2.0, false, false, 2}, {2.5, false, false, 1},
                          {2.5, false, true, 4},  {1.5, true, true, 1},   {0.2, true, false, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(NudgeStep(c.zoom, c.ctrl, c.shift), c.step) << c.zoom << " " << c.ctrl << c.shift;
}

TEST(TabWalk, StepsPointsWithinTheirContourAndWholeContoursInTurn)
{
    struct Case {
        const char* what;
        std::vector<int> before;
        bool backwards;
        TabStep step;
        std::vector<int> after;
    };
    // One selected point walks inside its contour: from 3, which carries the end flag, forward
    // goes to 0 and not on to 4. A selection that is exactly one whole contour moves to the
    // neighbouring contour. Anything else yields None and must leave the selection as it was.
    const Case cases[] = {
        {"next point", {1}, false, TabStep::Point, {2}},
        {"end wraps to the start", {3}, false, TabStep::Point, {0}},
        {"last point wraps to its start", {6}, false, TabStep::Point, {4}},
        {"previous point", {5}, true, TabStep::Point, {4}},
        {"start wraps back to the end", {4}, true, TabStep::Point, {6}},
        {"start of the first contour", {0}, true, TabStep::Point, {3}},
        {"next contour", {0, 1, 2, 3}, false, TabStep::Contour, {4, 5, 6}},
        {"after the last, the first", {4, 5, 6}, false, TabStep::Contour, {0, 1, 2, 3}},
        {"previous contour", {4, 5, 6}, true, TabStep::Contour, {0, 1, 2, 3}},
        {"before the first, the last", {0, 1, 2, 3}, true, TabStep::Contour, {4, 5, 6}},
        {"two unrelated points", {1, 5}, false, TabStep::None, {1, 5}},
        {"part of a contour", {0, 1}, false, TabStep::None, {0, 1}},
        {"two contours", {0, 1, 2, 3, 4, 5, 6}, false, TabStep::None, {0, 1, 2, 3, 4, 5, 6}},
        {"nothing", {}, false, TabStep::None, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CGlyphPoint> points = WithSelected(c.before);
        EXPECT_EQ(SelectNextPoint(points, c.backwards), c.step);
        EXPECT_EQ(SelectedOf(points), c.after);
    }
}

TEST(Wheel, ZoomStepsAndScrollSteps)
{
    // A step up multiplies by 1.05 and then rounds: 52.5 % goes to a whole percent, 1575 % to a
    // multiple of ten.
    EXPECT_DOUBLE_EQ(WheelZoom(10.0, true), 10.5);    // 1050 %
    EXPECT_DOUBLE_EQ(WheelZoom(15.0, true), 15.8);    // 1575 % → 1580 %
    EXPECT_DOUBLE_EQ(WheelZoom(1.0, false), 0.95);
    EXPECT_DOUBLE_EQ(WheelZoom(0.5, true), 0.53);     // 52.5 % rounds away from zero

    // The result is a size without direction, so the caller applies the sign. A full notch gives a
    // twentieth of the page, 400 / 20 = 20; the proportional formula would give 12 for 120, so it
    // serves small deltas alone.
    EXPECT_EQ(WheelScrollStep(400, 120), 20);
    EXPECT_EQ(WheelScrollStep(400, -480), 20) << "a larger delta still moves one step";
    EXPECT_EQ(WheelScrollStep(400, 5), 1) << "round(20 × 5 / 200) = round(0.5)";
    EXPECT_EQ(WheelScrollStep(400, -3), 0);

    // The range ends one page short of the content: 5000.5 - 400 = 4600.5, cut to 4600.
    EXPECT_EQ(ClampWheelScroll(-20, 5000.0, 400), 0);
    EXPECT_EQ(ClampWheelScroll(4700, 5000.5, 400), 4600);
}

TEST(ScrollBars, LinesPagesAndEnds)
{
    using C = ScrollCode;
    // The arguments after the code are position, page and content size. A line is a twentieth of
    // the page in whole units, 410 / 20 = 20.
    EXPECT_EQ(ScrollBarTarget(C::LineUp, 100, 410, 5000), 80);
    EXPECT_EQ(ScrollBarTarget(C::LineDown, 100, 410, 5000), 120);
    // A page step is half the visible page, 410 / 2 = 205, so 300 goes to 95 or 505.
    EXPECT_EQ(ScrollBarTarget(C::PageUp, 300, 410, 5000), 95);
    EXPECT_EQ(ScrollBarTarget(C::PageDown, 300, 410, 5000), 505);
    EXPECT_EQ(ScrollBarTarget(C::Top, 300, 410, 5000), 0);
    // 5000.9 - 410 = 4590.9 loses its fraction; rounding up would scroll past the end.
    EXPECT_EQ(ScrollBarTarget(C::Bottom, 300, 410, 5000.9), 4590);
}

TEST(Touch, PinchZoomsAboutWhereTheFingersLandedAndPanFollowsTheSlowerFinger)
{
    using S = TouchContact::State;
    // The gesture keeps state from one Feed to the next, so the order of the calls below matters.
    // Besides the contacts, Feed takes the current zoom and scroll position.
    TouchGesture g;
    // Landing produces no action but fixes the starting values: distance 100, middle (150, 100),
    // zoom 1.0 and scroll (50, 60).
    EXPECT_EQ(g.Feed({{1, S::Down, {100, 100}}, {2, S::Down, {200, 100}}}, 1.0, {50, 60}).kind,
              TouchAction::Kind::None);
    EXPECT_TRUE(g.IsActive());
    // Within the dead zone: nothing.
    EXPECT_EQ(g.Feed({{1, S::Move, {95, 100}}, {2, S::Move, {205, 100}}}, 1.0, {50, 60}).kind,
              TouchAction::Kind::None);
    // Apart: a pinch to twice the distance doubles the zoom about (150, 100).
    TouchAction a = g.Feed({{1, S::Move, {50, 100}}, {2, S::Move, {250, 100}}}, 1.0, {50, 60});
    ASSERT_EQ(a.kind, TouchAction::Kind::Zoom);
    // The distance went from 100 to 200, so the starting zoom 1.0 is multiplied by 2. The centre
    // stays the middle of the landing points.
    EXPECT_DOUBLE_EQ(a.zoom, 2.0);
    EXPECT_EQ(a.centre, QPoint(150, 100));
    // Lifted after zooming in: the start zoom is remembered.
    a = g.Feed({{1, S::Up, {50, 100}}}, 2.0, {50, 60});
    // One lifted finger is enough to end the gesture, though the other was never reported up.
    EXPECT_EQ(a.kind, TouchAction::Kind::End);
    EXPECT_TRUE(a.zoomedIn);
    EXPECT_DOUBLE_EQ(a.startZoom, 1.0);
    EXPECT_FALSE(g.IsActive());

    // Both fingers down and moving alike: a pan by the finger that moved less.
    g.Feed({{3, S::Down, {100, 100}}, {4, S::Down, {200, 100}}}, 1.0, {50, 60});
    // The distance between the fingers barely changes (100 to about 105), so this is no pinch. The
    // finger that moved less went by (-15, -25), and the scroll position moves the opposite way
    // from its start: (65, 85).
    a = g.Feed({{3, S::Move, {80, 70}}, {4, S::Move, {185, 75}}}, 1.0, {50, 60});
    ASSERT_EQ(a.kind, TouchAction::Kind::Pan);
    EXPECT_EQ(a.scroll, QPoint(50 + 15, 60 + 25));
    // One finger alone does nothing.
    TouchGesture single;
    EXPECT_EQ(single.Feed({{5, S::Down, {10, 10}}}, 1.0, {}).kind, TouchAction::Kind::None);
    EXPECT_FALSE(single.IsActive());
}

TEST(PopupMenus, EachPlaceGetsItsMenu)
{
    // The flags accumulate on one object, so every check also proves precedence: a newly set flag
    // has to win over those already set.
    KvPopupPlace place;
    EXPECT_EQ(ChoosePopupMenu(place), kPopupDefault);
    place.guideHit = true;
    EXPECT_EQ(ChoosePopupMenu(place), kPopupGuide);
    place.segmentHit = true;
    EXPECT_EQ(ChoosePopupMenu(place), kPopupContour);
    place.pointHit = true;
    EXPECT_EQ(ChoosePopupMenu(place), kPopupPoint);
    // A floating copy hides the point, segment and guide hits still set here, which brings back
    // the default menu.
    place.floatingCopy = true;
    EXPECT_EQ(ChoosePopupMenu(place), kPopupDefault);
    place.selectionBoxValid = true;
    EXPECT_EQ(ChoosePopupMenu(place), kPopupSelection);
}

TEST(PopupMenus, RightClickCompletesOnlyAContourOfThreePointsOrMore)
{
    EXPECT_FALSE(CanCompleteContourByRightClick({}));
    EXPECT_FALSE(CanCompleteContourByRightClick({Pt(0, 0, 0x0101)}));
    EXPECT_FALSE(CanCompleteContourByRightClick({Pt(0, 0, 0x0101), Pt(5, 0, 1)}));
    EXPECT_TRUE(CanCompleteContourByRightClick({Pt(0, 0, 0x0101), Pt(5, 0, 1), Pt(5, 5, 1)}));
    // Five points in total, but the open contour at the end has just two. Counting the whole list
    // would wrongly allow completion.
    EXPECT_FALSE(CanCompleteContourByRightClick(
        {Pt(0, 0, 0x0101), Pt(5, 0, 1), Pt(5, 5, 0x0201), Pt(9, 9, 0x0101), Pt(9, 0, 1)}));
}
