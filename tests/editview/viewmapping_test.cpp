// The edit view's mapping from font units to the screen: canvas, zoom limits and
// rounding, zoom about a point, fitting, scroll clamping, and points taken to the
// screen and back at several zooms and scroll positions.

#include "editview/viewmapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The client size covers the rulers too, so with rulers shown {820, 620} leaves a drawing area of
// 800 × 600. No zoom is set here: it stays 0 until a test calls SetZoom, ZoomAtPoint or ZoomToFit.
KvViewMapping MappingFor(uint16_t em, uint16_t ascent, uint16_t winAscent, QSize client, bool rulers = true)
{
    KvViewMapping m;
    m.SetFont(em, ascent, winAscent);
    m.SetCanvasFromFont(em, int16_t(ascent));
    m.SetRulerSize(20, 20);
    m.SetRulersShown(rulers);
    m.SetClientSize(client);
    return m;
}

TEST(ViewMapping, CanvasFollowsTheEmSquare)
{
    struct Case {
        uint16_t em;
        int origin;
        int size;
    };
    // The sizes scale from 6000 and 12000 at 1024 units to the em and drop the fraction: for 1000
    // units, 6000 × 1000 / 1024 = 5859.375 gives 5859, and the width is twice that, 11718.
    for (const Case& c : {Case{1024, 6000, 12000}, Case{1000, 5859, 11718}, Case{2048, 12000, 24000}}) {
        SCOPED_TRACE(c.em);
        KvViewMapping m;
        m.SetCanvasFromFont(c.em, 800);
        EXPECT_EQ(m.CanvasOriginX(), c.origin);
        // The vertical origin lies higher by the ascent passed in, so for 1024 units it is 6000 −
        // 800 = 5200.
        EXPECT_EQ(m.CanvasOriginY(), c.origin - 800);
        EXPECT_EQ(m.CanvasWidth(), c.size);
        EXPECT_EQ(m.CanvasHeight(), c.size);
    }
}

TEST(ViewMapping, ZoomIsClampedToTheEmLimitsInWholePercentages)
{
    KvViewMapping m = MappingFor(1024, 880, 880, {800, 600});
    EXPECT_DOUBLE_EQ(m.MinZoom(), 0.12);
    EXPECT_DOUBLE_EQ(m.MaxZoom(), 20.0);
    EXPECT_DOUBLE_EQ(m.ClampRequestedZoom(0.29), 0.29);   // 28.999999999999996 % stays 29 %
    EXPECT_DOUBLE_EQ(m.ClampRequestedZoom(1.2345), 1.23);
    EXPECT_DOUBLE_EQ(m.ClampRequestedZoom(0.01), 0.12);
    EXPECT_DOUBLE_EQ(m.ClampRequestedZoom(500.0), 20.0);
    EXPECT_DOUBLE_EQ(m.ClampRequestedZoom(std::numeric_limits<double>::infinity()), 20.0);
    // NaN fails every ordered comparison, so a plain pair of range tests would let it through as
    // the zoom. The expected result is the lower limit.
    EXPECT_DOUBLE_EQ(m.ClampRequestedZoom(std::nan("")), 0.12);
}

TEST(ViewMapping, AStoredMaximumBelowOneIsNotAZoomLimit)
{
    // 0 or a negative VIEWMAG_MAXBASE would make the largest zoom 0 or negative:
    // every conversion would divide by zero or mirror the glyph.
    for (int64_t stored : {int64_t(0), int64_t(-5), int64_t(0x100000000)}) {
        // 0x100000000 is positive as a 64-bit number but has 32 zero low bits, so it would become
        // 0 if it were narrowed to 32 bits before the range test.
        SCOPED_TRACE(stored);
        KvViewMapping m = MappingFor(1024, 880, 880, {800, 600});
        m.SetMaxBase(stored);
        EXPECT_EQ(m.MaxBase(), kDefaultViewMagMaxBase);
        // With the third argument true the zoom is about the centre, so the coordinates 0, 0 play
        // no part. The requests 50.0 and 0.0 lie outside the limits and show both of them at work
        // after the stored value was replaced.
        m.ZoomAtPoint(50.0, true, 0, 0);
        EXPECT_DOUBLE_EQ(m.Zoom(), 20.0);
        m.ZoomAtPoint(0.0, true, 0, 0);
        EXPECT_DOUBLE_EQ(m.Zoom(), 0.12);
    }
    KvViewMapping m = MappingFor(1024, 880, 880, {800, 600});
    // A usable value is taken over and moves the upper limit: at 1024 units a base of 40 gives
    // 10.0 instead of the default 20.0.
    m.SetMaxBase(40);
    EXPECT_DOUBLE_EQ(m.MaxZoom(), 10.0);
}

TEST(ViewMapping, ZoomAtPointKeepsThatPointUnderThePointer)
{
    KvViewMapping m = MappingFor(1024, 880, 880, {820, 620});
    m.SetZoom(1.0);
    m.SetScrollPosition(5800, 5100);
    const QPoint client(300, 200);   // from the drawing area's corner
    // ZoomAtPoint counts from the drawing area's corner while DeviceToFont counts from the whole
    // view's, so the two forms of the same point differ by the 20-pixel rulers.
    const QPoint device = client + QPoint(20, 20);
    const QPoint before = m.DeviceToFont(device);
    m.ZoomAtPoint(2.0, false, client.x(), client.y());
    EXPECT_DOUBLE_EQ(m.Zoom(), 2.0);
    const QPoint after = m.DeviceToFont(device);
    // One unit of tolerance is needed because scroll positions and font points are whole numbers,
    // so the point can shift by a rounding step on its way through both.
    EXPECT_LE(std::abs(after.x() - before.x()), 1);
    EXPECT_LE(std::abs(after.y() - before.y()), 1);

    // About the centre: the drawing area's middle keeps its font point.
    const QPoint middle(20 + 400, 20 + 300);
    // This is taken after the first zoom, so the second step is measured from the state at 2.0 and
    // not from the start.
    const QPoint centreBefore = m.DeviceToFont(middle);
    m.ZoomAtPoint(4.0, true, 0, 0);
    const QPoint centreAfter = m.DeviceToFont(middle);
    EXPECT_LE(std::abs(centreAfter.x() - centreBefore.x()), 1);
    EXPECT_LE(std::abs(centreAfter.y() - centreBefore.y()), 1);
}

TEST(ViewMapping, FitCentresTheMetricFrame)
{
    // 1024 units, ascent 880, descent 144, advance 1024, in an 800 × 600 area with rulers.
    KvViewMapping m = MappingFor(1024, 880, 880, {820, 620});
    // The checks below read the zoom and scroll that this call sets, so the test stops here if no
    // fit was made.
    ASSERT_TRUE(m.ZoomToFit(1024, 880, 144));
    // zoomX = 800 / 1126, zoomY = 600 / ((880 + 88) - (-144 - 14)) = 600 / 1126.
    EXPECT_DOUBLE_EQ(m.Zoom(), std::trunc(600.0 / 1126.0 * 100) / 100);
    const double z = m.Zoom();
    // At zoom 0.53 the canvas origin lies at 3180 pixels and the advance takes 542.72 of the 800,
    // leaving a margin of trunc(128.64) = 128, so the scroll position is 3180 − 128 = 3052. The
    // margin is truncated before it is subtracted, which can differ by a pixel from truncating
    // once at the end.
    EXPECT_EQ(m.ScrollX(), int(std::trunc(6000 * z - std::trunc((800 - 1024 * z) * 0.5))));
    // The frame's middle lies in the middle of the drawing area (within a pixel).
    const QPoint mid = m.FontToDevice(512, (880 - 144) / 2);
    EXPECT_NEAR(mid.x(), 20 + 400, 1);
    EXPECT_NEAR(mid.y(), 20 + 300, 1);
}

TEST(ViewMapping, FitOfAZeroWidthUsesTheHeightAndAnEmptyAreaChangesNothing)
{
    KvViewMapping m = MappingFor(1024, 880, 880, {820, 620});
    // An advance of 0 gives no usable horizontal ratio, so the height alone decides and the result
    // is the same 0.53 as for the full-width glyph.
    ASSERT_TRUE(m.ZoomToFit(0, 880, 144));
    EXPECT_DOUBLE_EQ(m.Zoom(), std::trunc(600.0 / 1126.0 * 100) / 100);
    // A client of 20 × 20 is used up by the rulers and leaves a drawing area of 0 × 0. The refused
    // fit must leave the zoom at its initial 0.
    KvViewMapping empty = MappingFor(1024, 880, 880, {20, 20});
    EXPECT_FALSE(empty.ZoomToFit(1024, 880, 144));
    EXPECT_DOUBLE_EQ(empty.Zoom(), 0.0);
}

TEST(ViewMapping, ScrollPositionsStayInsideTheCanvas)
{
    KvViewMapping m = MappingFor(1024, 880, 880, {820, 620});
    m.SetZoom(1.0);
    // One value lies below the range and one far above it, so both ends of the clamp are tested in
    // one call. The upper end is the canvas less the visible part: 12000 − 600 = 11400.
    m.SetScrollPosition(-50, 1000000);
    EXPECT_EQ(m.ScrollX(), 0);
    EXPECT_EQ(m.ScrollY(), 12000 - 600);
    EXPECT_EQ(m.HorzScroll(), (KvScrollAxis{0, 800, 12000}));
    m.SetHorzScrollPos(20000);
    EXPECT_EQ(m.ScrollX(), 12000 - 800);
    m.SetVertScrollPos(-3);
    EXPECT_EQ(m.ScrollY(), 0);

    // A canvas that fits the area: no range, position 0.
    m.SetZoom(0.05);
    m.SetZoom(m.MinZoom());
    // At 0.12 the canvas is 12000 × 0.12 = 1440 pixels wide, less than the 2980 left beside the
    // rulers, so there is nothing to scroll and the requested 100 is dropped.
    KvViewMapping small = MappingFor(1024, 880, 880, {3000, 3000});
    small.SetZoom(0.12);
    small.SetScrollPosition(100, 100);
    EXPECT_EQ(small.HorzScroll(), KvScrollAxis{});
    EXPECT_EQ(small.VertScroll(), KvScrollAxis{});
}

TEST(ViewMapping, ResizeUsesTheWholeClientSize)
{
    KvViewMapping m = MappingFor(1024, 880, 880, {820, 620});
    m.SetZoom(1.0);
    m.SetScrollPosition(11000, 11000);
    // The page becomes the full 1020 with no ruler width taken off, unlike the 800 that
    // SetClientSize gives for 820. The largest position falls from 11200 to 12000 − 1020 = 10980,
    // which pulls the old 11000 back.
    m.OnResize({1020, 820});
    EXPECT_EQ(m.HorzScroll().page, 1020);
    EXPECT_EQ(m.ScrollX(), 12000 - 1020);
    EXPECT_EQ(m.VertScroll().page, 820);
}

TEST(ViewMapping, PointsGoToTheScreenAndBackAtEveryZoomAndScroll)
{
    const QPoint fontPoints[] = {{0, 0}, {512, 700}, {-300, -144}, {1024, 880}, {77, -33}};
    const double zooms[] = {0.12, 0.29, 0.5, 1.0, 1.37, 4.0, 20.0};
    const QPoint scrolls[] = {{0, 0}, {5800, 5100}, {123, 4567}};
    for (double z : zooms) {
        for (QPoint scroll : scrolls) {
            // The two ascents differ here, 880 and 900, so using one in place of the other in the
            // vertical origin shows up as an error.
            KvViewMapping m = MappingFor(1024, 880, 900, {820, 620});
            m.SetZoom(z);
            m.SetScrollPosition(scroll.x(), scroll.y());
            const QPoint origin = m.ViewportOrigin();
            // The expected origin uses the scroll position read back from the mapping, since the
            // requested one may have been clamped: at zoom 0.12 the canvas is 1440 wide, so 5800
            // becomes 1440 − 800 = 640.
            EXPECT_EQ(origin.x(), int(std::trunc(6000 * z - m.ScrollX())) + 20);
            EXPECT_EQ(origin.y(), int(std::trunc((6000 - 880) * z + 900 * z - m.ScrollY())) + 20);
            for (QPoint p : fontPoints) {
                SCOPED_TRACE(testing::Message() << "zoom " << z << " scroll " << scroll.x() << "," << scroll.y()
                                                << " point " << p.x() << "," << p.y());
                const QPoint d = m.FontToDevice(p.x(), p.y());
                EXPECT_EQ(d.x(), origin.x() + int(std::lround(p.x() * z)));   // lround: half away from zero
                // Font y grows upwards and screen y downwards, hence the subtraction. Rounding the
                // scaled distance before subtracting it keeps the half-way cases symmetric about
                // the baseline.
                EXPECT_EQ(d.y(), origin.y() - int(std::lround(p.y() * z)));
                const QPoint back = m.DeviceToFont(d);
                // Back within half a pixel's worth of font units, plus the final rounding.
                const double slack = 0.5 / z + 0.5 + 1e-9;
                EXPECT_LE(std::abs(back.x() - p.x()), slack);
                EXPECT_LE(std::abs(back.y() - p.y()), slack);
                // From zoom 1.0 on, a pixel covers at most one font unit, so the error before the
                // last rounding is at most half a unit: at 1.37 it is 0.5 / 1.37 = 0.36, which
                // rounds back to the exact point.
                if (z >= 1.0) {
                    EXPECT_EQ(back, p);
                }
            }
        }
    }
}

TEST(ViewMapping, WithoutRulersTheOriginHasNoRulerOffset)
{
    KvViewMapping m = MappingFor(1024, 880, 880, {820, 620}, false);
    m.SetZoom(1.0);
    m.SetScrollPosition(5000, 5000);
    // Both coordinates come to 1000: 6000 − 5000 across, and 5120 + 880 − 5000 down. With rulers
    // each would be 1020.
    EXPECT_EQ(m.ViewportOrigin(), QPoint(1000, 5120 + 880 - 5000));
    EXPECT_EQ(m.DrawingAreaSize(), QSize(820, 620));
}

TEST(ViewMapping, ADamagedEmSizeKeepsTheLimitsFinite)
{
    KvViewMapping m;
    // An em of 0 would make a limit that is divided by it infinite or NaN, and clamping against
    // such a limit would spoil later zooms.
    m.SetFont(0, 0, 0);
    EXPECT_TRUE(std::isfinite(m.MinZoom()));
    EXPECT_TRUE(std::isfinite(m.MaxZoom()));
    EXPECT_EQ(m.LogicalToFont({10, 10}), QPoint(10, 10));   // zoom 0: no division
}

} // namespace
