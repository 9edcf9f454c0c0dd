// Cubic-to-quadratic conversion: the result is checked against the cubic by an
// independent dense measure (nearest points found by sampling and golden-section
// refinement, in both directions), on cubic curves taken from a real CFF font.

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/cubictoquad.h"
#include "testenv.h"

namespace {

using Cubic = CubicCoords;

struct Pt {
    double x;
    double y;
};

Pt Lerp(Pt a, Pt b, double u)
{
    return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u};
}

Pt CubicAt(const Cubic& c, double t)
{
    // de Casteljau, written apart from the program's own evaluation.
    const Pt p0{c[0], c[1]}, p1{c[2], c[3]}, p2{c[4], c[5]}, p3{c[6], c[7]};
    const Pt a = Lerp(p0, p1, t), b = Lerp(p1, p2, t), d = Lerp(p2, p3, t);
    return Lerp(Lerp(a, b, t), Lerp(b, d, t), t);
}

double Dist(Pt a, Pt b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

double DistanceToSegment(Pt a, Pt b, Pt p)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double u = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return Dist(p, {a.x + u * dx, a.y + u * dy});
}

// How far the curves may stray from their flattened polylines: the measure below is
// exact to this much.
constexpr double kFlatness = 5e-3;

// Appends the cubic's polyline (without its first point), by de Casteljau halving
// until both control points lie within kFlatness of the chord. The curve then lies
// within kFlatness of each chord, and each chord within kFlatness of the curve (the
// curve's projection onto the chord covers it).
void Flatten(Pt p0, Pt p1, Pt p2, Pt p3, std::vector<Pt>& out, int depth = 0)
{
    if (depth >= 30 || std::max(DistanceToSegment(p0, p3, p1), DistanceToSegment(p0, p3, p2)) <= kFlatness) {
        out.push_back(p3);
        return;
    }
    const Pt a = Lerp(p0, p1, 0.5), b = Lerp(p1, p2, 0.5), c = Lerp(p2, p3, 0.5);
    const Pt d = Lerp(a, b, 0.5), e = Lerp(b, c, 0.5), m = Lerp(d, e, 0.5);
    Flatten(p0, a, d, m, out, depth + 1);
    Flatten(m, e, c, p3, out, depth + 1);
}

std::vector<Pt> FlattenCubic(const Cubic& c)
{
    std::vector<Pt> out{{c[0], c[1]}};
    Flatten({c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}, {c[6], c[7]}, out);
    return out;
}

// The TrueType chain (on-curve ends, implied midpoints between consecutive off-curve
// points) as one polyline; each quadratic is flattened as its exact cubic form.
std::vector<Pt> FlattenChain(const std::vector<CDBGlyphPoint>& chain)
{
    auto pt = [&](size_t i) { return Pt{chain[i].x, chain[i].y}; };
    std::vector<Pt> out{pt(0)};
    Pt start = pt(0);
    for (size_t i = 1; i < chain.size(); ++i) {
        if (chain[i].IsOnCurve()) {
            out.push_back(pt(i));
            start = pt(i);
            continue;
        }
        const Pt control = pt(i);
        const Pt end = chain[i + 1].IsOnCurve() ? pt(i + 1) : Lerp(control, pt(i + 1), 0.5);
        Flatten(start, Lerp(start, control, 2.0 / 3.0), Lerp(end, control, 2.0 / 3.0), end, out);
        start = end;
        if (chain[i + 1].IsOnCurve())
            ++i;
    }
    return out;
}

// Nearest-segment queries on a polyline through a uniform grid of cells, each listing
// the segments whose box touches it; rings of cells are searched outwards until no
// nearer segment can remain.
class PolylineDistance {
public:
    explicit PolylineDistance(const std::vector<Pt>& line) : m_line(line)
    {
        double minX = line[0].x, maxX = line[0].x, minY = line[0].y, maxY = line[0].y;
        for (const Pt& p : line) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        m_minX = minX;
        m_minY = minY;
        m_cell = std::max({(maxX - minX) / 64.0, (maxY - minY) / 64.0, 2.0});
        m_cols = int((maxX - minX) / m_cell) + 1;
        m_rows = int((maxY - minY) / m_cell) + 1;
        m_cells.resize(size_t(m_cols) * size_t(m_rows));
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const Pt a = line[i], b = line[i + 1];
            for (int r = Row(std::min(a.y, b.y)); r <= Row(std::max(a.y, b.y)); ++r)
                for (int c = Col(std::min(a.x, b.x)); c <= Col(std::max(a.x, b.x)); ++c)
                    m_cells[size_t(r) * size_t(m_cols) + size_t(c)].push_back(int(i));
        }
    }

    double operator()(Pt p) const
    {
        const int pc = Col(p.x), pr = Row(p.y);
        double best = std::numeric_limits<double>::infinity();
        for (int ring = 0;; ++ring) {
            // Cells of this ring lie at least (ring - 1) cells away from p.
            if (best <= (ring - 1) * m_cell || ring > m_cols + m_rows)
                return best;
            for (int r = pr - ring; r <= pr + ring; ++r) {
                for (int c = pc - ring; c <= pc + ring; ++c) {
                    if (std::max(std::abs(r - pr), std::abs(c - pc)) != ring || r < 0 || c < 0 || r >= m_rows
                        || c >= m_cols)
                        continue;
                    for (const int i : m_cells[size_t(r) * size_t(m_cols) + size_t(c)])
                        best = std::min(best, DistanceToSegment(m_line[size_t(i)], m_line[size_t(i) + 1], p));
                }
            }
        }
    }

private:
    int Col(double x) const { return std::clamp(int((x - m_minX) / m_cell), 0, m_cols - 1); }
    int Row(double y) const { return std::clamp(int((y - m_minY) / m_cell), 0, m_rows - 1); }

    const std::vector<Pt>& m_line;
    double m_minX = 0, m_minY = 0, m_cell = 1;
    int m_cols = 1, m_rows = 1;
    std::vector<std::vector<int>> m_cells;
};

// The points of a polyline and, between its vertices, further points at most `step`
// apart: the places where the distance to the other curve is measured.
std::vector<Pt> Densify(const std::vector<Pt>& line, double step)
{
    std::vector<Pt> out;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const int n = std::max(1, int(std::ceil(Dist(line[i], line[i + 1]) / step)));
        for (int k = 0; k < n; ++k)
            out.push_back(Lerp(line[i], line[i + 1], double(k) / n));
    }
    out.push_back(line.back());
    return out;
}

// Largest distance between the cubic and the chain, either way round, measured at
// every vertex of each flattened curve and at points at most half a unit apart along
// it; each distance exact to kFlatness.
double MeasuredDeviation(const Cubic& c, const std::vector<CDBGlyphPoint>& chain)
{
    const std::vector<Pt> cubicLine = FlattenCubic(c);
    const std::vector<Pt> chainLine = FlattenChain(chain);
    if (chainLine.size() < 2)
        return 0.0;
    const PolylineDistance toCubic(cubicLine), toChain(chainLine);
    double worst = 0.0;
    for (const Pt& p : Densify(chainLine, 0.5))
        worst = std::max(worst, toCubic(p));
    for (const Pt& p : Densify(cubicLine, 0.5))
        worst = std::max(worst, toChain(p));
    return worst;
}

std::vector<Cubic> LoadCubicFixture()
{
    std::vector<Cubic> cubics;
    std::ifstream in((testenv::SourceDir() + QStringLiteral("/tests/geometry/data/notosanscjk_cubics.txt")).toStdString());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        Cubic c{};
        for (double& v : c)
            words >> v;
        if (words)
            cubics.push_back(c);
    }
    return cubics;
}

std::vector<CDBGlyphPoint> Convert(const Cubic& c, double maxError)
{
    std::vector<CDBGlyphPoint> out;
    ConvertCubicToQuadratic(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], maxError, out);
    return out;
}

void ExpectWellFormedChain(const Cubic& c, const std::vector<CDBGlyphPoint>& out)
{
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.front().x, std::trunc(c[0]));
    EXPECT_EQ(out.front().y, std::trunc(c[1]));
    EXPECT_EQ(out.back().x, c[6]);
    EXPECT_EQ(out.back().y, c[7]);
    EXPECT_TRUE(out.front().IsOnCurve());
    EXPECT_TRUE(out.back().IsOnCurve());
    for (const CDBGlyphPoint& p : out) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_EQ(p.flags & ~kPointOnCurve, 0);
    }
}

} // namespace

TEST(CubicToQuadratic, RealCurvesStayWithinTheTolerance)
{
    const std::vector<Cubic> cubics = LoadCubicFixture();
    ASSERT_GE(cubics.size(), 300u);
    for (const double maxError : {0.25, 1.0, 4.0}) {
        SCOPED_TRACE("tolerance " + std::to_string(maxError));
        for (size_t i = 0; i < cubics.size(); ++i) {
            const Cubic& c = cubics[i];
            const std::vector<CDBGlyphPoint> out = Convert(c, maxError);
            SCOPED_TRACE("cubic " + std::to_string(i));
            ExpectWellFormedChain(c, out);
            EXPECT_LE(MeasuredDeviation(c, out), maxError + kFlatness);
        }
    }
}

TEST(CubicToQuadratic, StraightCubicIsOneQuadratic)
{
    const std::vector<CDBGlyphPoint> out = Convert({0, 0, 100, 0, 200, 0, 300, 0}, 1.0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].x, 0.0);
    EXPECT_EQ(out[0].flags, kPointOnCurve);
    EXPECT_NEAR(out[1].x, 150.0, 1e-6);
    EXPECT_NEAR(out[1].y, 0.0, 1e-6);
    EXPECT_EQ(out[1].flags, 0);
    EXPECT_EQ(out[2].x, 300.0);
    EXPECT_EQ(out[2].flags, kPointOnCurve);

    std::vector<CGlyphPoint> glyph;
    ConvertCubicToGlyphPoints(0, 0, 100, 0, 200, 0, 300, 0, 1.0, glyph);
    ASSERT_EQ(glyph.size(), 3u);
    EXPECT_EQ(glyph[0], CGlyphPoint(int16_t(0), int16_t(0), kPointOnCurve));
    EXPECT_EQ(glyph[1], CGlyphPoint(int16_t(150), int16_t(0), uint16_t(0)));
    EXPECT_EQ(glyph[2], CGlyphPoint(int16_t(300), int16_t(0), kPointOnCurve));
}

TEST(CubicToQuadratic, FitRunsOnWholeUnitsAndOnlyTheEndKeepsItsFraction)
{
    const std::vector<CDBGlyphPoint> out = Convert({10.7, 0, 110, 0, 210, 0, 310.7, 0}, 1.0);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.front().x, 10.0);
    EXPECT_EQ(out.back().x, 310.7);
    // Negative coordinates: the truncation happens after the offset that makes them
    // positive, so -10.7 is fitted as -11.
    const std::vector<CDBGlyphPoint> neg = Convert({-10.7, 5, -110, 5, -210, 5, -310, 5}, 1.0);
    EXPECT_EQ(neg.front().x, -11.0);
}

TEST(CubicToQuadratic, CoordinatesBeyondTheFitRangeAreClampedNotWrapped)
{
    // 30000 + the fit offset passes the 16-bit range; a wrapped coordinate would send
    // the curve to about -31500.
    const std::vector<CDBGlyphPoint> out = Convert({0, 0, 10000, 0, 20000, 0, 30000, 0}, 1.0);
    for (const CDBGlyphPoint& p : out) {
        EXPECT_GE(p.x, 0.0);
        EXPECT_LE(p.x, 30000.0);
    }
    EXPECT_EQ(out.back().x, 30000.0);
}

TEST(CubicToQuadratic, PartsCoverTheCurveInKeyOrder)
{
    // A loop needs several halvings at a tight tolerance.
    const std::array<int16_t, 8> cubic = {4000, 4000, 6000, 5000, 3000, 5000, 5000, 4000};
    std::vector<CPartitionCurve> parts;
    PartitionCubicRecursive(cubic, 0.25, parts, "0");
    ASSERT_GT(parts.size(), 3u);
    // Depth first, first half before second: already in curve order, which is the
    // order of the keys as digit strings.
    double covered = 0.0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& key = parts[i].key;
        if (i > 0) {
            EXPECT_LT(parts[i - 1].key, key);
            EXPECT_NE(key.rfind(parts[i - 1].key, 0), 0u) << "no key begins another";
            // Each part starts where the one before it ended.
            EXPECT_NEAR(parts[i].points.front().x, parts[i - 1].points.back().x, 1e-9);
            EXPECT_NEAR(parts[i].points.front().y, parts[i - 1].points.back().y, 1e-9);
        }
        covered += 1.0 / double(uint32_t(1) << (key.size() - 1));
    }
    EXPECT_DOUBLE_EQ(covered, 1.0);
    EXPECT_EQ(parts.front().points.front().x, 4000.0);
    EXPECT_EQ(parts.back().points.back().x, 5000.0);
}

TEST(CubicToQuadratic, NonFiniteFitsAreRejected)
{
    const Cubic c{0, 0, 100, 200, 200, 200, 300, 0};
    const CubicPartSamples samples = SampleCubicPart(c, 1, 0);
    ASSERT_EQ(samples.points.size(), size_t(kCubicPartSampleIntervals + 1));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A comparison "tolerance² < distance" is false for NaN: such a fit must fail.
    EXPECT_EQ(CheckQuadSplineDeviation(c, samples, {{0, 0}, {nan, nan}, {300, 0}}, 1e6), 0);
    EXPECT_EQ(CheckQuadSplineDeviation(c, samples, {{0, 0}, {150, inf}, {300, 0}}, 1e12), 0);
    EXPECT_EQ(CheckQuadSplineDeviation(c, samples, {{0, 0}, {150, 200}, {300, 0}}, 1.0), 0);
    EXPECT_EQ(CheckQuadSplineDeviation(c, samples, {{0, 0}, {150, 200}, {300, 0}}, 1e6), 1);
    // A curve that leaves the cubic's stretch uncovered fails even when all of it lies
    // on the cubic: here the quadratic runs only over the first half of a straight line.
    const Cubic line{0, 0, 100, 0, 200, 0, 300, 0};
    EXPECT_EQ(CheckQuadSplineDeviation(line, SampleCubicPart(line, 1, 0), {{0, 0}, {75, 0}, {150, 0}}, 1.0), 0);
}

TEST(CubicToQuadratic, HalvingStopsAtTheDepthCap)
{
    const std::array<int16_t, 8> cubic = {4000, 4000, 6000, 5000, 3000, 5000, 5000, 4000};
    const std::string deepest = "0" + std::string(size_t(kMaxCubicSplitDepth), '1');
    std::vector<CPartitionCurve> parts;
    // No fit meets this tolerance: the part at the cap keeps its samples instead of
    // halving further.
    PartitionCubicRecursive(cubic, 1e-300, parts, deepest);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].key, deepest);
    ASSERT_GE(parts[0].points.size(), 1u);
    Cubic c;
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = cubic[i];
    const Pt end = CubicAt(c, 1.0);
    EXPECT_NEAR(parts[0].points.back().x, end.x, 1e-6);
    EXPECT_NEAR(parts[0].points.back().y, end.y, 1e-6);
    EXPECT_TRUE(parts[0].points.back().IsOnCurve());
    // Keys the part index cannot hold, or that are not binary, add nothing.
    parts.clear();
    PartitionCubicRecursive(cubic, 1.0, parts, deepest + "0");
    PartitionCubicRecursive(cubic, 1.0, parts, "");
    PartitionCubicRecursive(cubic, 1.0, parts, "02");
    EXPECT_TRUE(parts.empty());
}

TEST(CubicToQuadratic, ToleranceBelowTheFloorIsRaisedToIt)
{
    const Cubic c{0, 0, 400, 900, -300, 900, 600, 0};
    const std::vector<CDBGlyphPoint> floor = Convert(c, kMinCubicMaxErrorFontUnits);
    for (const double t : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), 1e-9}) {
        const std::vector<CDBGlyphPoint> out = Convert(c, t);
        ASSERT_EQ(out.size(), floor.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].x, floor[i].x);
            EXPECT_EQ(out[i].y, floor[i].y);
        }
    }
}

TEST(CubicToQuadratic, DegenerateAndLoopingCubicsGiveFiniteChainsWithinTolerance)
{
    struct Case {
        const char* what;
        Cubic c;
    };
    const Case cases[] = {
        {"a single point", {5, 5, 5, 5, 5, 5, 5, 5}},
        {"control points on the ends", {0, 0, 0, 0, 100, 100, 100, 100}},
        {"straight, turning back on itself", {0, 0, 1000, 0, -1000, 0, 0, 0}},
        {"cusp", {0, 0, 1000, 1000, 0, 1000, 1000, 0}},
        {"loop", {0, 0, 2000, 1000, -1000, 1000, 1000, 0}},
        {"closed loop", {0, 0, 800, 800, -800, 800, 0, 0}},
        {"one unit", {0, 0, 1, 0, 1, 1, 0, 1}},
        {"full range", {-4000, -4000, 28000, 28000, -4000, 28000, 28000, -4000}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::vector<CDBGlyphPoint> out = Convert(k.c, 1.0);
        ASSERT_FALSE(out.empty());
        for (const CDBGlyphPoint& p : out)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_EQ(out.back().x, k.c[6]);
        EXPECT_EQ(out.back().y, k.c[7]);
        if (out.size() >= 2) {
            EXPECT_EQ(out.front().x, k.c[0]);
            EXPECT_LE(MeasuredDeviation(k.c, out), 1.0 + kFlatness);
        }
    }
}

TEST(CubicToQuadratic, CurvesAcrossTheEmStayWithinTheTolerance)
{
    // Drawn curves that cross a whole em and bend both ways: each needs several parts,
    // whose fits are measured point after point along them.
    const Cubic cases[] = {
        {0, 500, 250, 0, 750, 1000, 1000, 500},
        {1000, 500, 750, -300, 250, 1300, 0, 500},
        {0, 0, 2000, 300, -1000, 1700, 1000, 2000},
        {0, 1000, 0, 0, 2000, 0, 2000, 1000},
        {-3000, 200, 6000, -2500, -6000, 2500, 3000, -200},
    };
    for (const double maxError : {0.25, 0.8, 4.0}) {
        for (const Cubic& c : cases) {
            SCOPED_TRACE("tolerance " + std::to_string(maxError) + ", cubic from " + std::to_string(c[0]) + " "
                         + std::to_string(c[1]) + " through " + std::to_string(c[2]));
            const std::vector<CDBGlyphPoint> out = Convert(c, maxError);
            ExpectWellFormedChain(c, out);
            EXPECT_LE(MeasuredDeviation(c, out), maxError + kFlatness);
        }
    }
}

TEST(CubicToQuadratic, OnlyPointsTrulyBeyondTheToleranceAreProvedSo)
{
    // The cubic form of the parabola (0,0) (3000,6000) (6000,0): between two of its
    // samples it bulges a third of a unit beyond their chord, so a point just within
    // the tolerance outside the curve lies beyond it from the samples' polyline.
    const Cubic cubic{0, 0, 2000, 4000, 4000, 4000, 6000, 0};
    const CubicPartSamples samples = SampleCubicPart(cubic, 1, 0);
    constexpr double kTolerance = 0.8;
    // The point at the given distance from the curve along its normal at t (outward
    // for a positive distance: the parabola turns clockwise).
    const auto off = [&](double t, double distance) {
        const Pt p = CubicAt(cubic, t);
        const Pt d{6000.0, 12000.0 * (1.0 - 2.0 * t)};   // the derivative
        const double length = std::hypot(d.x, d.y);
        return tagDBPOINT{p.x - distance * d.y / length, p.y + distance * d.x / length};
    };
    int provedOutside = 0;
    for (int i = 0; i < kCubicPartSampleIntervals; ++i) {
        const double t = (i + 0.5) / kCubicPartSampleIntervals;   // halfway between two samples
        SCOPED_TRACE("t " + std::to_string(t));
        EXPECT_FALSE(CubicPartProvablyBeyond(cubic, samples, off(t, kTolerance - 0.01), kTolerance));
        EXPECT_FALSE(CubicPartProvablyBeyond(cubic, samples, off(t, -(kTolerance - 0.01)), kTolerance));
        EXPECT_TRUE(CubicPartProvablyBeyond(cubic, samples, off(t, 5.0), kTolerance));
        provedOutside += CubicPartProvablyBeyond(cubic, samples, off(t, kTolerance + 0.05), kTolerance);
    }
    // Near the top, where the curve bends straight away from the point, a point just
    // beyond the tolerance is proved so.
    EXPECT_GE(provedOutside, 10);
    // Beyond the curve's ends, and with nothing to measure against.
    EXPECT_TRUE(CubicPartProvablyBeyond(cubic, samples, {-3.0, 0.0}, kTolerance));
    EXPECT_FALSE(CubicPartProvablyBeyond(cubic, samples, {-0.5, 0.0}, kTolerance));
    EXPECT_FALSE(CubicPartProvablyBeyond(cubic, CubicPartSamples{}, {-3.0, 0.0}, kTolerance));
}

TEST(CubicToQuadratic, FlatSCurveWithinTheToleranceOfItsChordIsOneQuadratic)
{
    // It strays 0.87 units either side of its chord: one quadratic (the chord) is
    // within a tolerance of 1, and none is within 0.8, since a quadratic keeps to one
    // side of the line between its ends.
    EXPECT_EQ(Convert({0, 0, 1000, 3, 2000, -3, 3000, 0}, 1.0).size(), 3u);
    const std::vector<CDBGlyphPoint> tighter = Convert({0, 0, 1000, 3, 2000, -3, 3000, 0}, 0.8);
    EXPECT_GT(tighter.size(), 3u);
    EXPECT_LE(MeasuredDeviation({0, 0, 1000, 3, 2000, -3, 3000, 0}, tighter), 0.8 + kFlatness);
}

TEST(CubicToQuadratic, MaxDeviationComparesEqualParameters)
{
    // The cubic form of the quadratic (0,0) (150,300) (300,0): no deviation.
    const Cubic c{0, 0, 100, 200, 200, 200, 300, 0};
    EXPECT_NEAR(MaxCubicQuadDeviation(c, {0, 0, 150, 300, 300, 0}), 0.0, 1e-9);
    // Moved up by 3 at the middle control point: the curves part by 3·2t(1−t), most
    // at t = 0.5.
    EXPECT_NEAR(MaxCubicQuadDeviation(c, {0, 0, 150, 303, 300, 0}), 1.5, 1e-9);
    EXPECT_NEAR(MaxCubicQuadDeviation(c, {0, 3, 150, 303, 300, 3}), 3.0, 1e-9);
}
