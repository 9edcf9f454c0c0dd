// The direction repair on counters that touch their outer contour, share its points or
// come within a unit of it, on contours that cross themselves by a unit or two, and on
// real glyphs of the installed fonts where such counters were filled. Each result is
// checked against the polygon clipper of python3-booleanoperations
// (tests/geometry/fill_rule_oracle.py): the outline after the repair, filled by the
// non-zero rule, covers what the outline before it covered by the even-odd rule.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <sstream>

#include "freetypeface.h"
#include "geometry/contourpath.h"
#include "outlinetestutil.h"
#include "repeatablerandom.h"
#include "require.h"

using namespace geotest;

namespace {

struct FillDifference {
    double area = 0;   // square units where the two fills differ
    bool crossing = false;   // the outline before had contours crossing
};

void WriteOutline(std::ostringstream& in, const Outline& o)
{
    in << "outline\n";
    for (const auto& [s, e] : Contours(o)) {
        in << "contour\n";
        for (int i = s; i <= e; ++i)
            in << o[size_t(i)].x << ' ' << o[size_t(i)].y << ' ' << (o[size_t(i)].IsOnCurve() ? 1 : 0) << '\n';
    }
}

// For each (before, after): where the even-odd fill of before and the non-zero fill of
// after differ, by the clipper. Empty when the oracle could not be run.
std::vector<FillDifference> CompareFillRules(const std::vector<std::pair<Outline, Outline>>& pairs)
{
    std::ostringstream in;
    for (const auto& [before, after] : pairs) {
        WriteOutline(in, before);
        WriteOutline(in, after);
    }
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {testenv::SourceDir() + QStringLiteral("/tests/geometry/fill_rule_oracle.py")});
    p.write(QByteArray::fromStdString(in.str()));
    p.closeWriteChannel();
    // A hang guard: the oracle needs a second or two.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    std::vector<FillDifference> result;
    std::istringstream out(p.readAllStandardOutput().toStdString());
    FillDifference d;
    int crossing = 0;
    while (out >> d.area >> crossing) {
        d.crossing = crossing != 0;
        result.push_back(d);
    }
    if (result.size() != pairs.size())
        return {};
    return result;
}

// Every contour of the outline reversed, each keeping its first point first: the same
// even-odd fill, every sense wrong.
Outline AllReversed(const Outline& o)
{
    Outline r;
    for (const auto& [s, e] : Contours(o)) {
        r.push_back(o[size_t(s)]);
        for (int k = e; k > s; --k) {
            CGlyphPoint p = o[size_t(k)];
            p.flags &= uint16_t(~kPointContourEnd);
            r.push_back(p);
        }
        r.back().flags |= kPointContourEnd;
    }
    return r;
}

// The contour with the sense asked, from points given in either sense.
Outline Oriented(const std::vector<std::pair<int, int>>& pts, bool clockwise, const std::vector<size_t>& off = {})
{
    const Outline c = Contour(pts, off);
    const bool isClockwise = SignedArea2(c, 0, int(c.size()) - 1) < 0;
    return isClockwise == clockwise ? c : AllReversed(c);
}

struct Case {
    std::string what;
    Outline outline;   // drawn the TrueType way: the repair must keep it
};

// Each case as drawn must come back unchanged; with every contour reversed it must
// come back as drawn. Both repairs are checked against the clipper.
void ExpectKeptAndRepaired(const std::vector<Case>& cases)
{
    std::vector<std::pair<Outline, Outline>> pairs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outline kept = c.outline;
        EXPECT_FALSE(FixContourDirections(kept));
        EXPECT_EQ(kept, c.outline);
        const Outline reversed = AllReversed(c.outline);
        Outline repaired = reversed;
        EXPECT_TRUE(FixContourDirections(repaired));
        EXPECT_EQ(repaired, c.outline);
        pairs.emplace_back(c.outline, kept);
        pairs.emplace_back(reversed, repaired);
    }
    const std::vector<FillDifference> d = CompareFillRules(pairs);
    KV_REQUIRE(d.size() == pairs.size()) << "python3-booleanoperations could not be run";
    for (size_t i = 0; i < d.size(); ++i) {
        SCOPED_TRACE(cases[i / 2].what + (i % 2 ? " reversed" : " as drawn"));
        EXPECT_FALSE(d[i].crossing) << "the case is meant to have no crossing";
        EXPECT_LT(d[i].area, 0.01);
    }
}

} // namespace

// A clockwise square with a counter-clockwise counter that reaches its edges: a
// vertex on each edge, at each corner, a curve touching an edge, an edge along an
// edge. Points on the right and top edges were once counted outside the square and
// the counter filled.
TEST(DirectionRepair, CountersTouchingTheOuterContourKeepTheirSense)
{
    const Outline square = Rect(0, 0, 1000, 1000);
    std::vector<Case> cases;
    const auto add = [&](const std::string& what, const Outline& counter) {
        cases.push_back({what, Join({square, counter})});
    };
    add("vertex on the top edge", Oriented({{500, 1000}, {300, 600}, {700, 600}}, false));
    add("vertex on the right edge", Oriented({{1000, 500}, {600, 300}, {600, 700}}, false));
    add("vertex on the bottom edge", Oriented({{500, 0}, {300, 400}, {700, 400}}, false));
    add("vertex on the left edge", Oriented({{0, 500}, {400, 300}, {400, 700}}, false));
    add("vertex at the top right corner", Oriented({{1000, 1000}, {600, 800}, {800, 600}}, false));
    add("vertex at the bottom right corner", Oriented({{1000, 0}, {600, 200}, {800, 400}}, false));
    add("vertex at the top left corner", Oriented({{0, 1000}, {200, 600}, {400, 800}}, false));
    add("vertex at the bottom left corner", Oriented({{0, 0}, {400, 200}, {200, 400}}, false));
    add("two vertices on the top and right edges", Oriented({{400, 1000}, {1000, 400}, {500, 500}}, false));
    add("an edge along the top edge", Oriented({{300, 1000}, {700, 1000}, {500, 700}}, false));
    add("curves touching the top edge",
        Oriented({{500, 1000}, {700, 1000}, {700, 800}, {700, 600}, {500, 600}, {300, 600}, {300, 800}, {300, 1000}}, false,
                 {1, 3, 5, 7}));
    add("curves touching the right edge",
        Oriented({{1000, 500}, {1000, 700}, {800, 700}, {600, 700}, {600, 500}, {600, 300}, {800, 300}, {1000, 300}}, false,
                 {1, 3, 5, 7}));
    // A square of counters filling the square, each touching its neighbours and the
    // outer edges.
    {
        Outline o = square;
        for (int y = 0; y < 1000; y += 250)
            for (int x = 0; x < 1000; x += 250)
                o = Join({o, Oriented({{x + 125, y}, {x + 250, y + 125}, {x + 125, y + 250}, {x, y + 125}}, false)});
        cases.push_back({"diamonds touching each other and the edges", o});
    }
    // An outer contour inside the counter again, touching it.
    cases.push_back({"an island touching its counter",
                     Join({square, Oriented({{1000, 500}, {500, 1000}, {0, 500}, {500, 0}}, false),
                           Oriented({{750, 500}, {500, 750}, {250, 500}, {500, 250}}, true)})});
    ExpectKeptAndRepaired(cases);
}

// A four-pointed star with a star-shaped counter whose tips lie a unit inside the outer
// tips, where the outer star is a third of a unit wide; once with the counter's inner
// corners on the outer star's, once a unit inside them.
TEST(DirectionRepair, NestedStarsWhoseTipsNearlyTouchKeepTheCounter)
{
    const Outline outer =
        Oriented({{500, 1000}, {600, 600}, {1000, 500}, {600, 400}, {500, 0}, {400, 400}, {0, 500}, {400, 600}}, true);
    const Outline sharing =
        Oriented({{500, 999}, {600, 600}, {999, 500}, {600, 400}, {500, 1}, {400, 400}, {1, 500}, {400, 600}}, false);
    const Outline inside =
        Oriented({{500, 999}, {599, 599}, {999, 500}, {599, 401}, {500, 1}, {401, 401}, {1, 500}, {401, 599}}, false);
    // Five-pointed stars as a font draws them, the counter's tips rounded to within a
    // unit of the outer tips.
    const auto star = [](double tipRadius, double innerRadius, bool clockwise) {
        std::vector<std::pair<int, int>> pts;
        for (int k = 0; k < 10; ++k) {
            const double a = M_PI / 2 + k * M_PI / 5, r = k % 2 == 0 ? tipRadius : innerRadius;
            pts.emplace_back(int(std::lround(2000 + r * std::cos(a))), int(std::lround(2000 + r * std::sin(a))));
        }
        return Oriented(pts, clockwise);
    };
    ExpectKeptAndRepaired({{"counter sharing the inner corners", Join({outer, sharing})},
                           {"counter a unit inside", Join({outer, inside})},
                           {"five-pointed stars", Join({star(1000, 382, true), star(999, 380, false)})}});
}

// A clockwise square whose top edge crosses itself in a loop of two units, with a
// counter: the square keeps its sense (the loop is two units of its million), and so
// does the counter. The loop once made the square count as counter-clockwise and be
// turned inside out, filling the counter.
TEST(DirectionRepair, AContourTwistedByTwoUnitsKeepsTheSenseOfItsBulk)
{
    const Outline twisted = Contour({{0, 0}, {0, 1000}, {502, 1000}, {502, 1002}, {500, 1002}, {500, 999}, {1000, 999}, {1000, 0}});
    EXPECT_EQ(GetContourOrientation(twisted, 0, 7), kContourClockwise);
    const Outline counter = Rect(300, 300, 700, 700, true);
    const Outline curvedTwist = Contour(
        {{0, 0}, {0, 500}, {0, 1000}, {500, 1000}, {1000, 1000}, {1000, 500}, {1001, 499}, {999, 499}, {1000, 0}}, {1, 3, 5});
    EXPECT_EQ(GetContourOrientation(curvedTwist, 0, 8), kContourClockwise);

    Outline o = Join({twisted, counter});
    const Outline before = o;
    EXPECT_FALSE(FixContourDirections(o));
    EXPECT_EQ(o, before);
    Outline reversed = AllReversed(before);
    EXPECT_TRUE(FixContourDirections(reversed));
    EXPECT_EQ(reversed, before);
    Outline curved = Join({curvedTwist, counter});
    const Outline curvedBefore = curved;
    EXPECT_FALSE(FixContourDirections(curved));
    EXPECT_EQ(curved, curvedBefore);
}

namespace {

struct RealGlyph {
    QString file;
    int member;
    uint32_t code;
};

// The glyphs of the installed fonts whose counters a point on the outer contour, a tip
// within a unit of it or a point 0.71 unit inside an edge once got filled.
const RealGlyph kRealGlyphs[] = {
    {QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"), 0, 0x5607},
    {QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"), 0, 0x8B0D},
    {QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"), 0, 0x5607},
    {QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"), 0, 0x8B0D},
    {QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"), 0, 0x3CA7},
    {QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"), 0, 0x3E4C},
    {QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"), 0, 0x4051},
    {QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"), 0, 0x453F},
    {QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"), 0, 0x456E},
    {QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"), 0, 0x4B1F},
    {QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"), 0, 0x50CF},
    {QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"), 0, 0x6DC6},
    {QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"), 0, 0x7E6D},
    {QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"), 0, 0x2F80B},
    {QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSerif.ttf"), 0, 0x1F025},
};

// The glyph's outline as FreeType reads it from the font, in font units.
Outline LoadGlyph(const RealGlyph& g)
{
    FreeTypeFace face(g.file, g.member);
    if (!face.face())
        return {};
    const FT_UInt index = FT_Get_Char_Index(face.face(), g.code);
    FT_Outline* ft = index ? face.LoadOutline(uint16_t(index)) : nullptr;
    if (!ft)
        return {};
    Outline o;
    int first = 0;
    for (int c = 0; c < ft->n_contours; ++c) {
        const int last = ft->contours[c];
        for (int i = first; i <= last; ++i) {
            uint16_t flags = FT_CURVE_TAG(ft->tags[i]) == FT_CURVE_TAG_ON ? kPointOnCurve : 0;
            if (i == first)
                flags |= kPointContourStart;
            if (i == last)
                flags |= kPointContourEnd;
            o.emplace_back(int16_t(ft->points[i].x), int16_t(ft->points[i].y), flags);
        }
        first = last + 1;
    }
    return o;
}

std::string Name(const RealGlyph& g)
{
    std::ostringstream s;
    s << QFile::encodeName(g.file).constData() << " #" << g.member << " U+" << std::hex << std::uppercase << g.code;
    return s.str();
}

} // namespace

// The glyphs once filled: as the font draws them and with every contour reversed, the
// repaired outline fills by the non-zero rule what the font's fills by the even-odd
// rule.
TEST(DirectionRepair, RealGlyphsWhoseCountersTouchTheirOuterContours)
{
    std::vector<std::pair<Outline, Outline>> pairs;
    std::vector<std::string> names;
    for (const RealGlyph& g : kRealGlyphs) {
        KV_REQUIRE(QFile::exists(g.file)) << "the fonts of setup.sh are not installed";
        const Outline font = LoadGlyph(g);
        ASSERT_FALSE(font.empty()) << Name(g);
        Outline repaired = font;
        FixContourDirections(repaired);
        pairs.emplace_back(font, repaired);
        names.push_back(Name(g) + " as the font has it");
        const Outline reversed = AllReversed(font);
        Outline fromReversed = reversed;
        FixContourDirections(fromReversed);
        pairs.emplace_back(reversed, fromReversed);
        names.push_back(Name(g) + " reversed");
        // The repair does not depend on the senses it was given.
        EXPECT_EQ(AllReversed(fromReversed) == font, AllReversed(repaired) == font) << Name(g);
    }
    const std::vector<FillDifference> d = CompareFillRules(pairs);
    KV_REQUIRE(d.size() == pairs.size()) << "python3-booleanoperations could not be run";
    for (size_t i = 0; i < d.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_FALSE(d[i].crossing) << "the glyph is meant to have no crossing";
        EXPECT_LT(d[i].area, 0.5);
    }
}

// Many contours are answered by one sweep over the rows instead of pair by pair: the
// same glyphs laid out side by side, enough of them for the sweep, every other copy
// reversed, come back as each copy does alone.
TEST(DirectionRepair, ManyCopiesOfRealGlyphsAsEachAlone)
{
    std::vector<Outline> glyphs;
    size_t contours = 0;
    for (const RealGlyph& g : kRealGlyphs) {
        KV_REQUIRE(QFile::exists(g.file)) << "the fonts of setup.sh are not installed";
        glyphs.push_back(LoadGlyph(g));
        ASSERT_FALSE(glyphs.back().empty()) << Name(g);
        contours += Contours(glyphs.back()).size();
    }
    // Over a thousand contours, the glyphs in a grid of 2,300-unit cells.
    const int copies = int(1200 / contours) + 1;
    Outline all, expected;
    int cell = 0;
    for (int copy = 0; copy < copies; ++copy) {
        for (const Outline& glyph : glyphs) {
            const int dx = -16000 + (cell % 14) * 2300, dy = -16000 + (cell / 14) * 2300;
            ++cell;
            const Outline given = Shifted(cell % 2 ? AllReversed(glyph) : glyph, dx, dy);
            Outline alone = given;
            FixContourDirections(alone);
            all.insert(all.end(), given.begin(), given.end());
            expected.insert(expected.end(), alone.begin(), alone.end());
        }
    }
    ASSERT_LT(cell, 14 * 14);
    FixContourDirections(all);
    EXPECT_EQ(all, expected);
}

namespace {

// Shapes nested in one another on a grid of 8 units without crossing: each child fills
// a slot of its parent's inner box, touching its neighbours and the parent where its
// margin is 0. Rectangles (inner box: their own), diamonds through the middles of their
// box's sides and curved shapes with the box's corners as control points (inner box:
// the box's middle half, whose corners lie on a diamond). Each contour runs either way.
void AddNestedShapes(RepeatableRandom& rng, Outline& o, int x0, int y0, int x1, int y1, int depth)
{
    const int children = depth >= 4 ? 0 : rng.Below(4);
    const int w = x1 - x0;
    if (children == 0 || w / 8 < children * 4 || y1 - y0 < 32)
        return;
    const int slot = (w / 8 / children) * 8;
    for (int c = 0; c < children; ++c) {
        const int m = 8 * rng.Below(2);   // 0: touching
        const int bx0 = x0 + c * slot + m, bx1 = x0 + (c + 1) * slot - 8 * rng.Below(2);
        const int by0 = y0 + 8 * rng.Below(2), by1 = y1 - 8 * rng.Below(2);
        if (bx1 - bx0 < 32 || by1 - by0 < 32)
            continue;
        const int mx = (bx0 + bx1) / 2, my = (by0 + by1) / 2;
        const bool clockwise = rng.Below(2) == 0;
        const int kind = rng.Below(3);
        Outline shape;
        if (kind == 0)
            shape = Oriented({{bx0, by0}, {bx0, by1}, {bx1, by1}, {bx1, by0}}, clockwise);
        else if (kind == 1)
            shape = Oriented({{mx, by0}, {bx0, my}, {mx, by1}, {bx1, my}}, clockwise);
        else
            shape = Oriented({{mx, by0}, {bx0, by0}, {bx0, my}, {bx0, by1}, {mx, by1}, {bx1, by1}, {bx1, my}, {bx1, by0}},
                             clockwise, {1, 3, 5, 7});
        o.insert(o.end(), shape.begin(), shape.end());
        const int qx = kind == 0 ? 0 : (bx1 - bx0) / 4, qy = kind == 0 ? 0 : (by1 - by0) / 4;
        AddNestedShapes(rng, o, bx0 + qx, by0 + qy, bx1 - qx, by1 - qy, depth + 1);
    }
}

} // namespace

// Random shapes nested four deep, touching one another and their parents at edges,
// corners and the tangent points of curves, every contour in a random sense: the
// repair fills by the non-zero rule what the shapes filled by the even-odd rule.
TEST(DirectionRepair, RandomNestedShapesFillAsTheirEvenOddFill)
{
    RepeatableRandom rng(92);
    std::vector<std::pair<Outline, Outline>> pairs;
    size_t contours = 0;
    while (pairs.size() < 200) {
        Outline o;
        const bool clockwise = rng.Below(2) == 0;
        const Outline frame = Oriented({{0, 0}, {0, 2048}, {2048, 2048}, {2048, 0}}, clockwise);
        o = frame;
        AddNestedShapes(rng, o, 0, 0, 2048, 2048, 0);
        if (Contours(o).size() < 4)
            continue;
        contours += Contours(o).size();
        Outline repaired = o;
        FixContourDirections(repaired);
        Outline again = repaired;
        EXPECT_FALSE(FixContourDirections(again));
        pairs.emplace_back(o, repaired);
    }
    EXPECT_GT(contours, 1500u);
    const std::vector<FillDifference> d = CompareFillRules(pairs);
    KV_REQUIRE(d.size() == pairs.size()) << "python3-booleanoperations could not be run";
    for (size_t i = 0; i < d.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "outline " << i);
        ASSERT_FALSE(d[i].crossing) << "the shapes are meant not to cross";
        EXPECT_LT(d[i].area, 0.01);
    }
}

// Strokes drawn over one another, as fonts with overlapping contours draw them: a
// smaller stroke whose middle lies in a larger one but whose ends reach far out of it
// is not inside it, and keeps its sense rather than punching a hole in the overlap;
// one whose points come within a unit of the larger one's edges is inside it.
TEST(DirectionRepair, OverlappingStrokesKeepTheirSense)
{
    const Outline bar = Rect(0, 400, 1000, 600);
    const std::vector<Case> overlapping = {
        {"a cross of two bars", Join({bar, Rect(400, 0, 600, 1000)})},
        {"a thinner bar along the bar, reaching out of it", Join({bar, Rect(100, 450, 1200, 550)})},
        {"a thin diagonal stroke across the bar", Join({bar, Oriented({{100, 300}, {900, 700}, {920, 660}, {120, 260}}, true)})},
    };
    for (const Case& c : overlapping) {
        Outline o = c.outline;
        EXPECT_FALSE(FixContourDirections(o)) << c.what;
        EXPECT_EQ(o, c.outline) << c.what;
    }
    // Within a unit of the edge at its ends: a counter.
    Outline nearly = Join({bar, Rect(100, 450, 1001, 550)});
    EXPECT_TRUE(FixContourDirections(nearly));
    EXPECT_EQ(GetContourOrientation(nearly, 4, 7), kContourCounterClockwise);
}
