// Least-squares quadratic B-spline fit, its knots, basis and matrix inversion, and
// the tracing point record.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "geometry/bmppoint.h"
#include "geometry/bsplinefit.h"
#include "geometry/cubictoquad.h"
#include "platform/numbers.h"

namespace {

std::vector<tagDBPOINT> LinePoints(int n, double x0, double x1)
{
    std::vector<tagDBPOINT> pts;
    for (int i = 0; i < n; ++i)
        pts.push_back({x0 + (x1 - x0) * i / (n - 1), 0.0});
    return pts;
}

} // namespace

TEST(BSplineFit, KnotVectorsAreClampedAndUniform)
{
    std::vector<int> knots;
    MakeClampedKnotVector(3, kBSplineOrder, knots);
    EXPECT_EQ(knots, (std::vector<int>{0, 0, 0, 1, 1, 1}));
    MakeClampedKnotVector(4, kBSplineOrder, knots);
    EXPECT_EQ(knots, (std::vector<int>{0, 0, 0, 1, 2, 2, 2}));
    MakeClampedKnotVector(6, kBSplineOrder, knots);
    EXPECT_EQ(knots, (std::vector<int>{0, 0, 0, 1, 2, 3, 4, 4, 4}));
}

TEST(BSplineFit, BasisIsClampedAtBothEndsAndSumsToOne)
{
    for (const int k : {3, 4, 6, 10}) {
        SCOPED_TRACE(k);
        std::vector<int> knots;
        MakeClampedKnotVector(k, kBSplineOrder, knots);
        std::vector<double> n;
        BSplineBasis(kBSplineOrder, 0.0, k, knots, n);
        ASSERT_EQ(n.size(), size_t(k));
        EXPECT_EQ(n[0], 1.0);
        for (int i = 1; i < k; ++i)
            EXPECT_EQ(n[size_t(i)], 0.0);
        BSplineBasis(kBSplineOrder, double(knots.back()), k, knots, n);
        for (int i = 0; i + 1 < k; ++i)
            EXPECT_EQ(n[size_t(i)], 0.0);
        EXPECT_EQ(n.back(), 1.0);
        for (double x = 0.1; x < knots.back(); x += 0.37) {
            BSplineBasis(kBSplineOrder, x, k, knots, n);
            double sum = 0.0;
            for (const double v : n) {
                EXPECT_GE(v, 0.0);
                sum += v;
            }
            EXPECT_NEAR(sum, 1.0, 1e-12);
        }
    }
}

TEST(BSplineFit, GaussJordanInvertsInPlaceWithAWideRowStride)
{
    constexpr int kStride = 100;
    const double a[3][3] = {{4, 1, 2}, {1, 5, 3}, {2, 3, 6}};
    std::vector<double> m(3 * kStride, -7.0);   // the cells beyond the matrix must stay untouched
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[size_t(r * kStride + c)] = a[r][c];
    InvertMatrixGaussJordan(3, m.data(), kStride);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k)
                s += a[r][k] * m[size_t(k * kStride + c)];
            EXPECT_NEAR(s, r == c ? 1.0 : 0.0, 1e-12);
        }
        EXPECT_EQ(m[size_t(r * kStride + 3)], -7.0);
    }
}

TEST(BSplineFit, ThreeControlPointsOnAStraightLineAreItsEndsAndMiddle)
{
    std::vector<tagDBPOINT> ctrl;
    ASSERT_TRUE(FitBSpline(LinePoints(31, 0.0, 300.0), 3, ctrl));
    ASSERT_EQ(ctrl.size(), 3u);
    EXPECT_NEAR(ctrl[0].x, 0.0, 1e-9);
    EXPECT_NEAR(ctrl[1].x, 150.0, 1e-9);
    EXPECT_NEAR(ctrl[2].x, 300.0, 1e-9);
    for (const tagDBPOINT& p : ctrl)
        EXPECT_NEAR(p.y, 0.0, 1e-9);
}

TEST(BSplineFit, FitsAQuarterCircleCloselyAndReadsAsATrueTypeContour)
{
    // 60 points on a quarter circle of radius 1000; six control points give four
    // quadratic pieces joined at the midpoints of consecutive off-curve points.
    std::vector<tagDBPOINT> pts;
    for (int i = 0; i < 60; ++i) {
        const double a = std::numbers::pi / 2 * i / 59;
        pts.push_back({1000 * std::cos(a), 1000 * std::sin(a)});
    }
    std::vector<tagDBPOINT> ctrl;
    ASSERT_TRUE(FitBSpline(pts, 6, ctrl));
    ASSERT_EQ(ctrl.size(), 6u);
    ctrl.front() = pts.front();
    ctrl.back() = pts.back();
    double worst = 0.0;
    tagDBPOINT start = ctrl[0];
    for (size_t i = 0; i + 2 < ctrl.size(); ++i) {
        const tagDBPOINT c = ctrl[i + 1];
        const tagDBPOINT e = i + 3 == ctrl.size() ? ctrl[i + 2]
                                                  : tagDBPOINT{(c.x + ctrl[i + 2].x) / 2, (c.y + ctrl[i + 2].y) / 2};
        for (int j = 0; j <= 50; ++j) {
            const double s = j / 50.0, u = 1 - s;
            const double x = u * u * start.x + 2 * u * s * c.x + s * s * e.x;
            const double y = u * u * start.y + 2 * u * s * c.y + s * s * e.y;
            worst = std::max(worst, std::fabs(std::hypot(x, y) - 1000.0));
        }
        start = e;
    }
    EXPECT_LT(worst, 1.0);
}

TEST(BSplineFit, OnlyTheFirstHundredPointsCount)
{
    std::vector<tagDBPOINT> pts = LinePoints(kMaxBSplineFitPoints, 0.0, 99.0);
    std::vector<tagDBPOINT> expected;
    ASSERT_TRUE(FitBSpline(pts, 4, expected));
    for (int i = 0; i < 50; ++i)
        pts.push_back({5000.0 + i, 9000.0});   // a tail far away: ignored
    ASSERT_EQ(pts.size(), 150u);
    std::vector<tagDBPOINT> ctrl;
    ASSERT_TRUE(FitBSpline(pts, 4, ctrl));
    ASSERT_EQ(ctrl.size(), expected.size());
    for (size_t i = 0; i < ctrl.size(); ++i) {
        EXPECT_EQ(ctrl[i].x, expected[i].x);
        EXPECT_EQ(ctrl[i].y, expected[i].y);
    }
}

TEST(BSplineFit, RefusesWhatTheStorageOrTheDataCannotHold)
{
    std::vector<tagDBPOINT> ctrl{{1, 2}};
    const std::vector<tagDBPOINT> line = LinePoints(100, 0.0, 100.0);
    // More control points than a fit can have: refused, nothing written.
    EXPECT_FALSE(FitBSpline(line, kMaxBSplineControlPoints + 1, ctrl));
    EXPECT_TRUE(ctrl.empty());
    EXPECT_FALSE(FitBSpline(line, 100000, ctrl));
    EXPECT_TRUE(ctrl.empty());
    EXPECT_FALSE(FitBSpline(line, 2, ctrl));
    EXPECT_FALSE(FitBSpline({}, 3, ctrl));
    // Coincident points (zero chord length) and knot intervals without a parameter
    // give a singular system: reported, never passed off as control points.
    EXPECT_FALSE(FitBSpline(std::vector<tagDBPOINT>(10, {5.0, 5.0}), 3, ctrl));
    EXPECT_FALSE(FitBSpline(std::vector<tagDBPOINT>{{0, 0}, {1, 0}, {2, 0}, {1000, 0}}, 6, ctrl));
    // The largest allowed count runs on its fixed limits without a fault.
    std::vector<tagDBPOINT> wiggle;
    for (int i = 0; i < kMaxBSplineFitPoints; ++i)
        wiggle.push_back({double(i), double(i % 2)});
    (void)FitBSpline(wiggle, kMaxBSplineControlPoints, ctrl);
    EXPECT_EQ(ctrl.size(), size_t(kMaxBSplineControlPoints));

    std::vector<ShortPoint> shortCtrl;
    EXPECT_FALSE(FitBSplineToShortPoints(std::vector<ShortPoint>(4, {3, 3}), 3, shortCtrl));
    for (const ShortPoint& p : shortCtrl) {   // non-finite values never reach a raw cast
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, 0);
    }
}

TEST(BSplineFit, ShortPointVariantRoundsTheDoubleFitHalfAwayFromZero)
{
    std::vector<ShortPoint> in;
    std::vector<tagDBPOINT> inDouble;
    for (int i = 0; i <= 40; ++i) {
        const int16_t x = int16_t(-200 + 10 * i);
        const int16_t y = int16_t((x * x) / 97 - 150);
        in.push_back({x, y});
        inDouble.push_back({double(x), double(y)});
    }
    std::vector<ShortPoint> out;
    std::vector<tagDBPOINT> expected;
    ASSERT_TRUE(FitBSplineToShortPoints(in, 5, out));
    ASSERT_TRUE(FitBSpline(inDouble, 5, expected));
    ASSERT_EQ(out.size(), 5u);
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].x, kvnum::RoundToInt16(expected[i].x));
        EXPECT_EQ(out[i].y, kvnum::RoundToInt16(expected[i].y));
    }
    EXPECT_EQ(kvnum::RoundToInt16(2.5), 3);
    EXPECT_EQ(kvnum::RoundToInt16(-2.5), -3);
}

TEST(BmpPoint, WorkingFieldsResetFromAGlyphPointAndCopyBetweenBmpPoints)
{
    CBmpPoint a(int16_t(3), int16_t(4), kPointOnCurve);
    a.dx = 1;
    a.dy = -1;
    a.runH = 5;
    a.runV = 6;
    a.marks = kBmpMarkCurvedBreak;
    const CBmpPoint copy = a;
    EXPECT_EQ(copy.dx, 1);
    EXPECT_EQ(copy.runV, 6);
    EXPECT_EQ(copy.marks, kBmpMarkCurvedBreak);

    const CGlyphPoint g(int16_t(7), int16_t(8), uint16_t(kPointOnCurve | kPointContourStart));
    a = g;
    EXPECT_EQ(a.x, 7);
    EXPECT_EQ(a.flags, kPointOnCurve | kPointContourStart);
    EXPECT_EQ(a.dx, 0);
    EXPECT_EQ(a.runH, 0);
    EXPECT_EQ(a.marks, 0);
    const CBmpPoint fromGlyph(g);
    EXPECT_EQ(fromGlyph.dy, 0);
    EXPECT_EQ(fromGlyph.runV, 0);
    const CBmpPoint byDefault;
    EXPECT_EQ(byDefault.dx, 0);
    EXPECT_EQ(byDefault.marks, 0);
}

// A part of a cubic with fewer distinct samples than the fits need is kept as its
// samples. The conversion appends every part's points except its last, so a part's
// list must begin with the point where the part starts: the samples are kept from
// the first one (on-curve), not from the second, which would leave the joint with
// the previous part out of the outline and the first part without P0. The middle
// samples are off-curve, the last on-curve.
TEST(BSplineFit, CubicPartsTooShortToFitKeepTheirSamplesFromTheStart)
{
    // Whole units after the fitting offset; near the start the cubic moves about
    // 900 units per unit of parameter, so the part width (1 / partCount) decides how
    // many samples lie more than a millionth of a unit apart.
    const CubicCoords cubic{4000, 4000, 4300, 4000, 4600, 4300, 4900, 4900};
    // A tolerance no fit can meet (every distance compares false against it), so a
    // part with enough samples for a fit is always handed back to be halved.
    const double never = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        uint32_t partCount;
        uint32_t partIndex;
        int samples;
        int result;
    };
    const Case cases[] = {
        {2000000000u, 0, 1, 1}, {600000000u, 0, 2, 1}, {300000000u, 0, 3, 1}, {250000000u, 0, 4, 1},
        {200000000u, 0, 5, 1},  {150000000u, 0, 6, 0}, {600000000u, 1, 2, 1}, {250000000u, 1, 4, 1},
        {200000000u, 1, 5, 1},  {150000000u, 1, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.partCount << " parts, part " << c.partIndex);
        const CubicPartSamples samples = SampleCubicPart(cubic, c.partCount, c.partIndex);
        ASSERT_EQ(int(samples.points.size()), c.samples);
        std::vector<CDBGlyphPoint> out;
        EXPECT_EQ(FitQuadSplineToCubicPart(cubic, c.partCount, c.partIndex, never, out), c.result);
        if (c.result == 0) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(int(out.size()), c.samples);
        for (int i = 0; i < c.samples; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(out[size_t(i)].x, samples.points[size_t(i)].x);
            EXPECT_EQ(out[size_t(i)].y, samples.points[size_t(i)].y);
            const bool end = i == 0 || i == c.samples - 1;
            EXPECT_EQ(out[size_t(i)].flags, end ? kPointOnCurve : uint16_t(0));
        }
        // The first part begins at P0 itself.
        if (c.partIndex == 0) {
            EXPECT_EQ(out.front().x, cubic[0]);
            EXPECT_EQ(out.front().y, cubic[1]);
        }
    }
}
