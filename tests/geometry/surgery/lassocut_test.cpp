// The lasso cut: a glyph cut along a free-hand lasso into a piece and a remainder.

#include "geometry/contourpath.h"
#include "geometry/lassocut.h"

#include "surgerytestutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using geotest::Contours;
using geotest::Join;
using geotest::Outline;
using geotest::Rect;
using surgerytest::Count;
using surgerytest::Fill;

// A wobbly closed lasso around an ellipse (as a hand draws it), in font units.
std::vector<KvPoint> EllipseLasso(double cx, double cy, double rx, double ry, int n = 90)
{
    std::vector<KvPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double wobble = 1.0 + 0.03 * std::sin(7 * a);
        pts.push_back({int32_t(std::lround(cx + rx * wobble * std::cos(a))),
                       int32_t(std::lround(cy + ry * wobble * std::sin(a)))});
    }
    return pts;
}

struct CutResult {
    int rc = 0;
    Outline piece, rest;
};

CutResult Cut(const Outline& glyph, const std::vector<KvPoint>& lasso, KvLassoCutOptions options = {})
{
    CutResult r;
    CCutGlyphFreeSelect cutter;
    r.rc = cutter.DoCutGlyphFreeSelect(glyph, lasso, r.piece, r.rest, options);
    return r;
}

// The piece and the remainder fill what the glyph filled, without overlapping, and
// the piece lies inside the lasso: measured by Qt's rasteriser, one cell per font
// unit, allowing a cell per unit of the cut's length (where the lasso is smoothed and
// points are rounded).
void ExpectCutAddsUp(const Outline& glyph, const CutResult& r, const std::vector<KvPoint>& lasso, const char* what)
{
    ASSERT_EQ(r.rc, kLassoCutDone) << what;
    EXPECT_TRUE(CheckContourFlags(r.piece)) << what;
    EXPECT_TRUE(CheckContourFlags(r.rest)) << what;
    int x0 = 32767, y0 = 32767, x1 = -32768, y1 = -32768;
    for (const Outline* o : {&glyph, &r.piece, &r.rest}) {
        for (const CGlyphPoint& p : *o) {
            x0 = std::min(x0, int(p.x));
            y0 = std::min(y0, int(p.y));
            x1 = std::max(x1, int(p.x));
            y1 = std::max(y1, int(p.y));
        }
    }
    x0 -= 8;
    y0 -= 8;
    x1 += 8;
    y1 += 8;
    const auto g = Fill(glyph, x0, y0, x1, y1);
    const auto p = Fill(r.piece, x0, y0, x1, y1);
    const auto q = Fill(r.rest, x0, y0, x1, y1);
    double cutLength = 0;
    for (size_t i = 0; i < lasso.size(); ++i) {
        const KvPoint a = lasso[i], b = lasso[(i + 1) % lasso.size()];
        cutLength += std::hypot(double(b.x - a.x), double(b.y - a.y));
    }
    int64_t missing = 0, extra = 0, overlap = 0;
    for (size_t k = 0; k < g.size(); ++k) {
        overlap += p[k] && q[k];
        missing += g[k] && !p[k] && !q[k];
        extra += !g[k] && (p[k] || q[k]);
    }
    EXPECT_GT(Count(p), 0) << what;
    EXPECT_LE(missing + extra, int64_t(cutLength)) << what;
    EXPECT_LE(overlap, int64_t(cutLength)) << what;
    // The cut piece is the glyph inside the lasso (up to the smoothing of the cut).
    Outline lassoOutline;
    for (const KvPoint& v : lasso)
        lassoOutline.push_back(geotest::On(v.x, v.y));
    lassoOutline.front().flags |= kPointContourStart;
    lassoOutline.back().flags |= kPointContourEnd;
    const auto l = Fill(lassoOutline, x0, y0, x1, y1);
    int64_t wrong = 0;
    for (size_t k = 0; k < g.size(); ++k)
        wrong += (g[k] && l[k]) != bool(p[k]);
    EXPECT_LE(wrong, int64_t(3 * cutLength)) << what;
}

TEST(LassoCut, LassoAroundTheMiddleOfABar)
{
    const Outline bar = Rect(0, 0, 100, 600);
    const auto lasso = EllipseLasso(50, 300, 200, 100);
    const CutResult r = Cut(bar, lasso);
    ExpectCutAddsUp(bar, r, lasso, "bar");
    EXPECT_EQ(Contours(r.piece).size(), 1u);
    EXPECT_EQ(Contours(r.rest).size(), 2u);   // the upper and the lower part
}

TEST(LassoCut, LassoAroundAWholeContourMovesIt)
{
    const Outline two = Join({Rect(0, 0, 100, 100), Rect(300, 0, 400, 100)});
    const CutResult r = Cut(two, EllipseLasso(50, 50, 120, 120));
    ASSERT_EQ(r.rc, kLassoCutDone);
    EXPECT_EQ(r.piece, Rect(0, 0, 100, 100));
    EXPECT_EQ(r.rest, Rect(300, 0, 400, 100));
}

TEST(LassoCut, LassoInsideTheBlackCutsAHole)
{
    const Outline square = Rect(0, 0, 1000, 1000);
    const auto lasso = EllipseLasso(500, 500, 200, 150);
    const CutResult r = Cut(square, lasso);
    ASSERT_EQ(r.rc, kLassoCutDone);
    ASSERT_EQ(Contours(r.piece).size(), 1u);
    ASSERT_EQ(Contours(r.rest).size(), 2u);
    ExpectCutAddsUp(square, r, lasso, "hole");
}

TEST(LassoCut, NothingToDo)
{
    const Outline square = Rect(0, 0, 100, 100);
    struct Case {
        const char* what;
        Outline glyph;
        std::vector<KvPoint> lasso;
    } cases[] = {
        {"lasso in white", square, EllipseLasso(500, 500, 50, 50)},
        {"two-point lasso", square, {{0, 0}, {50, 50}}},
        {"empty glyph", {}, EllipseLasso(50, 50, 100, 100)},
    };
    for (const Case& c : cases) {
        const CutResult r = Cut(c.glyph, c.lasso);
        EXPECT_EQ(r.rc, kLassoCutNothing) << c.what;
        EXPECT_TRUE(r.piece.empty()) << c.what;
    }
}

// A one-point contour (a marker point) is kept in the remainder, not dropped.
TEST(LassoCut, OnePointContourIsKept)
{
    const CGlyphPoint marker = geotest::On(50, 50, kPointContourStart | kPointContourEnd);
    Outline glyph = Join({Rect(0, 0, 100, 600), {marker}});
    const CutResult r = Cut(glyph, EllipseLasso(50, 300, 200, 100));
    ASSERT_EQ(r.rc, kLassoCutDone);
    EXPECT_EQ(std::count(r.rest.begin(), r.rest.end(), marker), 1);
}

TEST(LassoCut, DiagnosticSwitches)
{
    const Outline bar = Rect(0, 0, 100, 600);
    const std::vector<KvPoint> triangle = {{-100, 200}, {200, 250}, {-100, 400}};
    // The lasso only, as a polygon contour in the piece.
    CutResult r = Cut(bar, triangle, {true, false, true});
    EXPECT_EQ(r.rc, kLassoCutDone);
    EXPECT_EQ(r.piece.size(), 3u);
    EXPECT_TRUE(r.rest.empty());
    // Without the smoothing, the new edges follow the lasso polygon: every point of the
    // piece is a corner of the bar, a crossing or a lasso vertex, all on-curve.
    r = Cut(bar, triangle, {true, true, false});
    ASSERT_EQ(r.rc, kLassoCutDone);
    for (const CGlyphPoint& p : r.piece)
        EXPECT_TRUE(p.IsOnCurve());
    ExpectCutAddsUp(bar, r, triangle, "polygon edges");
}

// A lasso of a few mouse positions far apart (the mouse jumped from corner to
// corner): its corners inside the glyph stay corners of the cut, and the piece is the
// rectangle the lasso and the glyph share.
TEST(LassoCut, SparseLassoKeepsItsCornersInsideTheGlyph)
{
    const std::vector<KvPoint> lasso = {{400, 0}, {600, 0}, {600, 300}, {400, 300}};
    struct Case {
        const char* what;
        Outline glyph;
    } cases[] = {
        {"triangle", geotest::Contour({{100, 100}, {900, 900}, {900, 100}})},
        {"block", Rect(100, 100, 900, 900)},
    };
    for (const Case& c : cases) {
        const CutResult r = Cut(c.glyph, lasso);
        ExpectCutAddsUp(c.glyph, r, lasso, c.what);
        const auto piece = Fill(r.piece, 0, 0, 1000, 1000);
        const auto rest = Fill(r.rest, 0, 0, 1000, 1000);
        // Cells (x, y) near the four corners of the shared rectangle (400, 100)-(600, 300).
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{402, 102}, {402, 297}, {597, 297}, {597, 102}}) {
            const size_t cell = size_t(999 - y) * 1000 + size_t(x);
            EXPECT_TRUE(piece[cell]) << c.what << " piece at " << x << "," << y;
            EXPECT_FALSE(rest[cell]) << c.what << " remainder at " << x << "," << y;
        }
        EXPECT_EQ(Count(piece), 200 * 200) << c.what;
    }
}

TEST(LassoCut, LassoCrossingCurvesKeepsThemCurved)
{
    const Outline glyph = surgerytest::IpaexGlyph("U+56DE");   // 回
    ASSERT_FALSE(glyph.empty());
    const auto lasso = EllipseLasso(600, 700, 350, 300);
    const CutResult r = Cut(glyph, lasso);
    ExpectCutAddsUp(glyph, r, lasso, "回");
}

// Lassos around parts of real glyphs of IPAex Gothic.
TEST(LassoCut, IpaGlyphsAddUp)
{
    struct Case {
        const char* code;
        double cx, cy, rx, ry;
    } cases[] = {
        {"U+6C38", 700, 900, 400, 350},    // 永: the upper left strokes
        {"U+6C38", 1024, 300, 700, 250},   // 永: the bottom across every stroke
        {"U+5DDD", 1024, 800, 900, 200},   // 川: a band across the three strokes
        {"U+6728", 1024, 1024, 300, 700},  // 木: the trunk
        {"U+56FD", 1024, 800, 500, 500},   // 国: the inside, crossing the frame
        {"U+2603", 1024, 900, 450, 380},   // the glyph with the most points
    };
    for (const Case& c : cases) {
        const Outline glyph = surgerytest::IpaexGlyph(c.code);
        ASSERT_FALSE(glyph.empty());
        const auto lasso = EllipseLasso(c.cx, c.cy, c.rx, c.ry);
        const CutResult r = Cut(glyph, lasso);
        ExpectCutAddsUp(glyph, r, lasso, c.code);
    }
}

} // namespace
