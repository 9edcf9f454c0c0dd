// The bold and slim filters through their C interface, loaded from the Filter
// folder: offsets of squares, holes, single vertices and real glyphs, the
// keep-size option, the settings read from the ini files, buffer ownership and
// the reset on initialisation.

#include "fifoprobe.h"
#include "filtertest.h"

#include "platform/codepage932.h"
#include "require.h"

#include <QFile>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

using namespace filtertest;

namespace {

class BoldSlimFilter : public ::testing::Test {
protected:
    void SetUp() override { RemoveIniFolder(); }
    void TearDown() override { RemoveIniFolder(); }
};

// A clockwise square (y upwards): up the left side, along the top, down the right.
std::vector<FLT_POINT> Square(int left, int bottom, int right, int top)
{
    return Contour({{left, bottom}, {left, top}, {right, top}, {right, bottom}});
}

} // namespace

TEST_F(BoldSlimFilter, SquaresGrowUnderBoldAndShrinkUnderSlimByTheDistance)
{
    // Without an ini file the rate is 8 for an em of 1024: d = 8 at em 1024, 16 at 2048.
    Filter bold("bold");
    Filter slim("slim");
    ASSERT_TRUE(bold.Ok()) << bold.Error().toStdString();
    ASSERT_TRUE(slim.Ok()) << slim.Error().toStdString();
    const std::vector<FLT_POINT> square = Square(0, 0, 100, 100);
    EXPECT_EQ(bold.Run(square), Square(-8, -8, 108, 108));
    EXPECT_EQ(slim.Run(square), Square(8, 8, 92, 92));
    EXPECT_EQ(bold.Run(square, {.em = 2048}), Square(-16, -16, 116, 116));

    // An outer contour with a hole (counter-clockwise): bold thickens the ring on
    // both sides, so the hole shrinks; slim thins it, so the hole grows.
    const std::vector<FLT_POINT> hole = Contour({{30, 30}, {70, 30}, {70, 70}, {30, 70}});
    const std::vector<FLT_POINT> ring = Join({square, hole});
    EXPECT_EQ(bold.Run(ring),
              Join({Square(-8, -8, 108, 108), Contour({{38, 38}, {62, 38}, {62, 62}, {38, 62}})}));
    EXPECT_EQ(slim.Run(ring),
              Join({Square(8, 8, 92, 92), Contour({{22, 22}, {78, 22}, {78, 78}, {22, 78}})}));
}

TEST_F(BoldSlimFilter, VertexRules)
{
    // One vertex B of a three-point contour A, B, C moved alone (only B selected),
    // d = 8: the rows follow the vertex rules for each kind of corner.
    struct Case {
        const char* what;
        const char* filter;
        FLT_POINT a, b, c;
        FLT_POINT expected;
    };
    const unsigned sel = FLT_PT_ONCURVE | FLT_PT_SELECTED;
    const Case cases[] = {
        // Both edges vertical: B moves to the side of the second edge.
        {"vertical line", "bold", Pt(0, 0, 3), Pt(0, 100, sel), Pt(0, 200), Pt(-8, 100, sel)},
        {"vertical line, slim", "slim", Pt(0, 0, 3), Pt(0, 100, sel), Pt(0, 200), Pt(8, 100, sel)},
        // Collinear (parallel) edges: straight sideways by d.
        {"horizontal line", "bold", Pt(0, 0, 3), Pt(100, 0, sel), Pt(200, 0), Pt(100, 8, sel)},
        {"diagonal line", "bold", Pt(0, 0, 3), Pt(100, 100, sel), Pt(200, 200),
         Pt(94, 106, sel)}, // (100 - 8/√2, 100 + 8/√2)
        // General intersection of the moved edges: a 90° roof moves 8√2 up.
        {"right-angle roof", "bold", Pt(0, 0, 3), Pt(100, 100, sel), Pt(200, 0), Pt(100, 111, sel)},
        {"right-angle roof, slim", "slim", Pt(0, 0, 3), Pt(100, 100, sel), Pt(200, 0),
         Pt(100, 89, sel)},
        // A spike: the intersection (80 above B) is pulled back to 3d from B.
        {"acute roof", "bold", Pt(0, 0, 3), Pt(10, 100, sel), Pt(20, 0), Pt(10, 124, sel)},
        // One edge vertical: x from the vertical edge, y limited to 3d from P2.
        {"vertical then steep down", "bold", Pt(0, 0, 3), Pt(0, 100, sel), Pt(1, 0),
         Pt(-8, 124, sel)},
        {"steep up then vertical", "bold", Pt(1, 0, 3), Pt(0, 100, sel), Pt(0, 0), Pt(8, 76, sel)},
        // One edge vertical, within the limit: the corner of a square.
        {"square corner", "bold", Pt(100, 0, 3), Pt(0, 0, sel), Pt(0, 100), Pt(-8, -8, sel)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Filter filter(c.filter);
        ASSERT_TRUE(filter.Ok());
        const std::vector<FLT_POINT> out = filter.Run({c.a, c.b, c.c});
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[0], c.a); // unselected points stay
        EXPECT_EQ(out[1], c.expected);
        EXPECT_EQ(out[2], c.c);
    }
}

TEST_F(BoldSlimFilter, ContoursAreRebuiltBeforeTheOffset)
{
    // Zero rates leave every kept point where it is, so the output shows the
    // rebuilt contours alone.
    WriteIni("FilterBOLD.ini", "[Environment]\nDistanceRateX=0\nDistanceRateY=0\n");
    Filter bold("bold");
    ASSERT_TRUE(bold.Ok());
    const unsigned start = FLT_PT_START | FLT_PT_ONCURVE;
    const std::vector<FLT_POINT> in = {
        Pt(5, 5),                                                   // before any start: ignored
        Pt(0, 0, start), Pt(0, 50, 0), Pt(0, 50, 0), Pt(0, 100),   // a repeated off-curve point
        Pt(100, 100), Pt(0, 0),                                     // closing duplicate
        Pt(200, 0, start), Pt(200, 50),                             // two points: removed
        Pt(300, 0, start), Pt(300, 10), Pt(300, 10), Pt(300, 0),   // shrinks to two: removed
        Pt(400, 0, start), Pt(400, 10), Pt(410, 10),
        Pt(500, 500, start),                                        // a last start alone: removed
    };
    const std::vector<FLT_POINT> expected = {
        Pt(0, 0, start), Pt(0, 50, FLT_PT_ONCURVE), Pt(0, 100), Pt(100, 100),
        Pt(400, 0, start), Pt(400, 10), Pt(410, 10),
    };
    EXPECT_EQ(bold.Run(in), expected);
}

TEST_F(BoldSlimFilter, KeepSizeScalesTheGrowthBackIntoTheBox)
{
    WriteIni("FilterBOLD.ini", "[Environment]\nModifySize=1\n");
    Filter bold("bold");
    ASSERT_TRUE(bold.Ok());
    // Bold makes the box 16 wider and higher; x scales by 1000/1016 about 500 (half
    // the advance), y by 1000/1016 about 380 ((880 + 120) / 2 - 120).
    const Metrics m{1024, 880, 120, 1000};
    EXPECT_EQ(bold.Run(Square(100, 100, 900, 800), m), Square(98, 97, 902, 801));

    // With a selection only the selected points move, and only they are rescaled.
    std::vector<FLT_POINT> in = Square(100, 100, 900, 800);
    in[1].flags |= FLT_PT_SELECTED; // (100, 800)
    const std::vector<FLT_POINT> out = bold.Run(in, m);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], in[0]);
    EXPECT_EQ(out[2], in[2]);
    EXPECT_EQ(out[3], in[3]);
    // (92, 808) in a box grown by 8 in each direction: (92-500)·1000/1008+500, ...
    EXPECT_EQ(out[1], Pt(95, 805, FLT_PT_ONCURVE | FLT_PT_SELECTED));
}

TEST_F(BoldSlimFilter, KeepSizeNeverCollapsesOrMirrorsANarrowGlyph)
{
    // Factor advance / (advance + growth): with advance 0 it would be 0 (every
    // point on x = 0); slim on a glyph wider than its advance gives a negative
    // denominator (a mirrored outline). Both keep the plain offset instead.
    WriteIni("FilterBOLD.ini", "[Environment]\nModifySize=1\n");
    WriteIni("FilterSLIM.ini", "[Environment]\nModifySize=1\n");
    struct Case {
        const char* what;
        const char* filter;
        Metrics metrics;
        std::vector<FLT_POINT> expected;
    };
    const Case cases[] = {
        {"bold, empty advance and height", "bold", {1024, 0, 0, 0}, Square(-8, -8, 108, 108)},
        {"slim, advance 10", "slim", {1024, 10, 0, 10}, Square(8, 8, 92, 92)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Filter filter(c.filter);
        ASSERT_TRUE(filter.Ok());
        EXPECT_EQ(filter.Run(Square(0, 0, 100, 100), c.metrics), c.expected);
    }
}

TEST_F(BoldSlimFilter, CoordinatesClampAtTheEndsOfTheSixteenBitRange)
{
    WriteIni("FilterBOLD.ini", "[Environment]\nUnitsPerEm=1024\nDistanceRateX=24\nDistanceRateY=24\n");
    Filter bold("bold");
    ASSERT_TRUE(bold.Ok());
    // d = 24: the corners would reach ±32784 and wrap to the other side.
    EXPECT_EQ(bold.Run(Square(-32760, -32760, 32760, 32760)),
              Square(-32768, -32768, 32767, 32767));
}

TEST_F(BoldSlimFilter, SettingsComeFromTheIniFileSafely)
{
    // Each row: the ini text, the em of the glyph, the x and y distances seen on a
    // square's first corner.
    struct Case {
        const char* what;
        QByteArray ini;
        uint16_t em;
        int dx, dy;
    };
    const Case cases[] = {
        {"no file", {}, 1024, 8, 8},
        {"stored for 1024, glyph of 2048", "[Environment]\nUnitsPerEm=1024\nDistanceRateX=8\n", 2048, 16, 16},
        {"rates default to em / 128 of the stored em", "[Environment]\nUnitsPerEm=2048\n", 2048, 16, 16},
        {"em 0 reads as 1024", "[Environment]\nUnitsPerEm=0\nDistanceRateX=4\nDistanceRateY=2\n", 1024, 4, 2},
        {"em 65536 is 0 in 16 bits", "[Environment]\nUnitsPerEm=65536\nDistanceRateX=4\n", 1024, 4, 8},
        {"rates clamped to 0 .. em*6/256", "[Environment]\nDistanceRateX=-5\nDistanceRateY=9999\n", 1024, 0, 24},
        {"names in any case, leading digits", "[ENVIRONMENT]\ndistanceratex = 5 px\nDISTANCERATEY=3;\n", 1024, 5, 3},
        {"empty value is 0", "[Environment]\nDistanceRateX=\n", 1024, 0, 8},
        {"other sections ignored", "[Other]\nDistanceRateX=1\n[Environment]\nDistanceRateY=1\n", 1024, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveIniFolder();
        if (!c.ini.isEmpty())
            WriteIni("FilterBOLD.ini", c.ini);
        Filter bold("bold");
        ASSERT_TRUE(bold.Ok());
        const std::vector<FLT_POINT> out = bold.Run(Square(0, 0, 100, 100), {.em = c.em});
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[0].x, -c.dx);
        EXPECT_EQ(out[0].y, -c.dy);
    }
    // Slim reads its own file.
    RemoveIniFolder();
    WriteIni("FilterSLIM.ini", "[Environment]\nDistanceRateX=2\nDistanceRateY=3\n");
    Filter slim("slim");
    EXPECT_EQ(slim.Run(Square(0, 0, 100, 100)), Square(2, 3, 98, 97));
    Filter bold("bold");
    EXPECT_EQ(bold.Run(Square(0, 0, 100, 100)), Square(-8, -8, 108, 108));
    // A pipe in the ini file's place is not waited on: the defaults apply.
    RemoveIniFolder();
    ASSERT_TRUE(QDir().mkpath(IniFolder()));
    ASSERT_TRUE(fifoprobe::MakeFifo(IniPath("FilterBOLD.ini")));
    std::vector<FLT_POINT> fromPipe;
    EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(IniPath("FilterBOLD.ini"), [&] {
        Filter piped("bold");
        fromPipe = piped.Run(Square(0, 0, 100, 100));
    }));
    EXPECT_EQ(fromPipe, Square(-8, -8, 108, 108));
}

TEST_F(BoldSlimFilter, BuffersBelongToTheFilterAndAreFreedInTurn)
{
    Filter bold("bold");
    ASSERT_TRUE(bold.Ok());
    ASSERT_EQ(bold.Initialize(), 1);

    // Count 0: success, count 0, the result pointer untouched.
    FLT_POINT sentinel{};
    FLT_POINT* out = &sentinel;
    int outCount = -1;
    EXPECT_EQ(bold.Library().Convert()(1024, 880, 120, 1000, nullptr, 0, &out, &outCount), 1);
    EXPECT_EQ(outCount, 0);
    EXPECT_EQ(out, &sentinel);

    // Two conversions without a shutdown between them: the first array is freed by
    // the second call (a leak here fails the sanitizer build), the second stays
    // valid until the shutdown.
    const std::vector<FLT_POINT> square = Square(0, 0, 100, 100);
    FLT_POINT* first = nullptr;
    ASSERT_EQ(bold.Library().Convert()(1024, 880, 120, 1000, square.data(), 4, &first, &outCount), 1);
    FLT_POINT* second = nullptr;
    ASSERT_EQ(bold.Library().Convert()(1024, 880, 120, 1000, square.data(), 4, &second, &outCount), 1);
    ASSERT_EQ(outCount, 4);
    EXPECT_EQ(std::vector<FLT_POINT>(second, second + 4), Square(-8, -8, 108, 108));

    // A glyph whose only contour is too short: success with an empty result.
    const std::vector<FLT_POINT> line = Contour({{0, 0}, {0, 100}});
    EXPECT_EQ(bold.Library().Convert()(1024, 880, 120, 1000, line.data(), 2, &out, &outCount), 1);
    EXPECT_EQ(outCount, 0);

    // Arguments no host sends: refused without a message to show.
    EXPECT_EQ(bold.Library().Convert()(1024, 880, 120, 1000, square.data(), -1, &out, &outCount), 0);
    EXPECT_EQ(bold.Library().Convert()(1024, 880, 120, 1000, nullptr, 4, &out, &outCount), 0);
    EXPECT_EQ(bold.Library().Convert()(1024, 880, 120, 1000, square.data(), 4, nullptr, &outCount), 0);
    EXPECT_EQ(bold.LastErrorMessage(), nullptr);
    bold.Library().Shutdown()();
    bold.Library().Shutdown()(); // a second shutdown is harmless
}

TEST_F(BoldSlimFilter, InitialisationResetsTheStateOfALibraryThatStaysLoaded)
{
    // One load, two uses: the second FLT_Initialize rereads the ini file and frees
    // what the first use left (its output array was never shut down).
    Filter bold("bold");
    ASSERT_TRUE(bold.Ok());
    std::vector<FLT_POINT> out;
    ASSERT_EQ(bold.Initialize(), 1);
    ASSERT_EQ(bold.Convert(Square(0, 0, 100, 100), &out), 1);
    EXPECT_EQ(out, Square(-8, -8, 108, 108));

    WriteIni("FilterBOLD.ini", "[Environment]\nDistanceRateX=2\nDistanceRateY=0\n");
    ASSERT_EQ(bold.Initialize(), 1);
    ASSERT_EQ(bold.Convert(Square(0, 0, 100, 100), &out), 1);
    EXPECT_EQ(out, Square(-2, 0, 102, 100));
    bold.Library().Shutdown()();
}

namespace {

// A glyph of a real font, in font units, as the host sends it.
struct FontGlyph {
    std::vector<FLT_POINT> points;
    uint16_t em = 0;
};

std::optional<FontGlyph> LoadFontGlyph(const char* fontPath, char32_t ch)
{
    if (!QFile::exists(QString::fromUtf8(fontPath)))
        return std::nullopt;
    FT_Library ft = nullptr;
    if (FT_Init_FreeType(&ft) != 0)
        return std::nullopt;
    std::optional<FontGlyph> glyph;
    FT_Face face = nullptr;
    if (FT_New_Face(ft, fontPath, 0, &face) == 0) {
        if (FT_Load_Char(face, ch, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0
            && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            const FT_Outline& o = face->glyph->outline;
            FontGlyph g;
            g.em = face->units_per_EM;
            int start = 0;
            for (int c = 0; c < o.n_contours; ++c) {
                for (int i = start; i <= o.contours[c]; ++i) {
                    unsigned flags = (FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON) ? FLT_PT_ONCURVE : 0;
                    if (i == start)
                        flags = FLT_PT_START | FLT_PT_ONCURVE;
                    g.points.push_back(Pt(int(o.points[i].x), int(o.points[i].y), flags));
                }
                start = o.contours[c] + 1;
            }
            glyph = g;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(ft);
    return glyph;
}

} // namespace

TEST_F(BoldSlimFilter, RealGlyphEdgesMoveSidewaysByTheDistance)
{
    // Every edge of the outline polygon (on- and off-curve points alike) lies, after
    // the offset, on the line moved by d to the left of travel (bold: outwards for
    // TrueType's clockwise outer contours) or to the right (slim), within rounding.
    // Vertices pulled back by the 3d limit are not on it and are left out.
    const char* font = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
    for (const char32_t ch : {U'口', U'永', U'あ', U'g'}) {
        const std::optional<FontGlyph> glyph = LoadFontGlyph(font, ch);
        KV_REQUIRE(glyph) << "IPA Gothic not installed";
        for (const char* name : {"bold", "slim"}) {
            SCOPED_TRACE(testing::Message() << name << " U+" << std::hex << unsigned(ch));
            Filter filter(name);
            ASSERT_TRUE(filter.Ok());
            const Metrics metrics{glyph->em, 880, 120, 1000};
            const double d = glyph->em * 8 / 1024; // the default rate
            const double side = std::string(name) == "bold" ? 1.0 : -1.0;
            const std::vector<FLT_POINT>& in = glyph->points;
            const std::vector<FLT_POINT> out = filter.Run(in, metrics);
            ASSERT_EQ(out.size(), in.size()); // no repeated points in these glyphs

            size_t edges = 0, checked = 0;
            for (size_t s = 0; s < in.size();) {
                size_t t = s + 1;
                while (t < in.size() && !(in[t].flags & FLT_PT_START))
                    ++t;
                for (size_t i = s; i < t; ++i) {
                    const size_t j = i + 1 == t ? s : i + 1;
                    const double ex = in[j].x - in[i].x, ey = in[j].y - in[i].y;
                    const double len = std::hypot(ex, ey);
                    ++edges;
                    const auto moved = [&](size_t k) {
                        return std::hypot(out[k].x - in[k].x, out[k].y - in[k].y);
                    };
                    // A limited vertex has moved at least 2d (3d in y from a point
                    // within d of B's level); leave out everything that far.
                    if (len == 0 || moved(i) >= 2 * d || moved(j) >= 2 * d)
                        continue;
                    ++checked;
                    // Signed distance to the left of travel of both moved ends.
                    for (size_t k : {i, j}) {
                        const double dist = ((out[k].x - in[i].x) * -ey + (out[k].y - in[i].y) * ex) / len;
                        EXPECT_NEAR(dist, side * d, 1.0) << "edge " << i << " end " << k;
                    }
                }
                s = t;
            }
            EXPECT_GT(checked, edges * 3 / 4);
        }
    }

    // 口 is made of straight horizontal and vertical strokes: its box grows (bold)
    // or shrinks (slim) by exactly d on every side.
    const std::optional<FontGlyph> kuchi = LoadFontGlyph(font, U'口');
    ASSERT_TRUE(kuchi.has_value());
    const auto box = [](const std::vector<FLT_POINT>& pts) {
        int x0 = 32767, y0 = 32767, x1 = -32768, y1 = -32768;
        for (const FLT_POINT& p : pts) {
            x0 = std::min<int>(x0, p.x), y0 = std::min<int>(y0, p.y);
            x1 = std::max<int>(x1, p.x), y1 = std::max<int>(y1, p.y);
        }
        return std::array<int, 4>{x0, y0, x1, y1};
    };
    const int d = kuchi->em * 8 / 1024;
    const std::array<int, 4> before = box(kuchi->points);
    Filter bold("bold");
    Filter slim("slim");
    const Metrics metrics{kuchi->em, 880, 120, 1000};
    EXPECT_EQ(box(bold.Run(kuchi->points, metrics)),
              (std::array<int, 4>{before[0] - d, before[1] - d, before[2] + d, before[3] + d}));
    EXPECT_EQ(box(slim.Run(kuchi->points, metrics)),
              (std::array<int, 4>{before[0] + d, before[1] + d, before[2] - d, before[3] - d}));
}
