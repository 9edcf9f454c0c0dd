// Reading glyphs from glyf: simple glyphs into the editor's contours (rotation to an
// on-curve start, inserted start points, dropped short contours), composite glyphs
// with their transformations, the side-bearing shift, loca offsets, damaged glyphs
// that must read as far as they are sound, and the marks set before writing.

#include "fakehost.h"
#include "glyphfontbuilder.h"

#include "document/kanveldoc.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <sstream>
#include <string>

namespace {

using glyphfont::Bytes;
using glyphfont::Component;
using glyphfont::CompositeGlyph;
using glyphfont::SimpleGlyph;
using testfont::Tag;

using glyphfont::off;
using glyphfont::on;

CGlyphPoint P(int x, int y, int flags)
{
    return CGlyphPoint(int32_t(x), int32_t(y), int32_t(flags));
}

std::string Describe(const std::vector<CGlyphPoint>& points)
{
    std::ostringstream s;
    for (const CGlyphPoint& p : points)
        s << "(" << p.x << "," << p.y << ",0x" << std::hex << p.flags << std::dec << ") ";
    return s.str();
}

#define EXPECT_POINTS(actual, ...)                                                                                     \
    do {                                                                                                               \
        const std::vector<CGlyphPoint> expected_{__VA_ARGS__};                                                         \
        EXPECT_EQ(actual, expected_) << "  actual:   " << Describe(actual) << "\n  expected: " << Describe(expected_); \
    } while (0)

// A document holding one fixture font, read through the container and table readers.
class FixtureDoc {
public:
    explicit FixtureDoc(const Bytes& font) { Load(font); }
    explicit FixtureDoc(const std::vector<testfont::Table>& tables) { Load(testfont::BuildSfnt(tables)); }

    std::vector<CGlyphPoint> Glyph(uint16_t glyphIndex)
    {
        std::vector<CGlyphPoint> points;
        doc.ReadGlyphOfIndex(points, glyphIndex, doc.m_fontFile.Reader());
        return points;
    }
    std::vector<CGlyphPoint> Char(uint32_t code, int64_t offset = 0)
    {
        std::vector<CGlyphPoint> points{P(1, 1, 1)};   // replaced, not appended to
        doc.ReadGlyph(points, code, 0, kCodeTypeUnicode, false, doc.m_fontFile.Reader(), offset);
        return points;
    }

    FakeHost host;
    CKanvelDoc doc;

private:
    void Load(const Bytes& font)
    {
        doc.m_fontFile.Attach(LargeByteBuffer::CopyOf(font), QStringLiteral("fixture.ttf"));
        const QString refusal = doc.ReadFontImage(doc.m_fontFile.Reader(), 0, false);
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    }
};

const glyphfont::Contour kTriangle = {{201, 101, on}, {301, 101, on}, {201, 201, on}};

TEST(GlyphRead, SimpleGlyphBecomesContoursWithTheEditorsFlags)
{
    FixtureDoc f(glyphfont::GlyphFont({{}, SimpleGlyph({{{0, 0, on}, {0, 700, on}, {500, 700, on}, {500, 0, on}},
                                                         {{100, 100, on}, {200, 300, off}, {300, 100, on}}})}));
    EXPECT_POINTS(f.Glyph(1), P(0, 0, 0x101), P(0, 700, 1), P(500, 700, 1), P(500, 0, 0x201), P(100, 100, 0x101),
                  P(200, 300, 0), P(300, 100, 0x201));
    EXPECT_EQ(f.doc.m_lastGlyphHeader.numberOfContours, 2);
    EXPECT_EQ(f.doc.m_lastGlyphHeader.endPtsOfContours, (std::vector<uint16_t>{3, 6}));
    EXPECT_EQ(f.doc.m_glyphScratch.flags.size(), 7u);
    EXPECT_EQ(f.doc.m_glyphScratch.pointDataBytes, 7u * 5u);
    // The character 'A' reads the same glyph; its array is replaced.
    EXPECT_EQ(f.Char('A'), f.Glyph(1));
    EXPECT_TRUE(f.host.m_messages.empty());
}

TEST(GlyphRead, ContoursBeginOnAnOnCurvePoint)
{
    const glyphfont::Contour offOnOnOff = {{10, 0, off}, {20, 0, on}, {30, 10, on}, {40, 20, off}};
    // Three off-curve points: a start point is inserted at the rounded midpoint of the
    // last and the first point (half away from zero, also below zero).
    const glyphfont::Contour allOff = {{0, 0, off}, {101, 0, off}, {51, 101, off}};
    const glyphfont::Contour allOffNegative = {{-51, -101, off}, {0, 0, off}, {100, 0, off}};
    FixtureDoc f(glyphfont::GlyphFont({{}, SimpleGlyph({offOnOnOff, allOff, allOffNegative})}));

    EXPECT_POINTS(f.Glyph(1), P(20, 0, 0x101), P(30, 10, 1), P(40, 20, 0), P(10, 0, 0x200),   //
                  P(26, 51, 0x101), P(0, 0, 0), P(101, 0, 0), P(51, 101, 0x200),                 //
                  P(25, -51, 0x101), P(-51, -101, 0), P(0, 0, 0), P(100, 0, 0x200));

    // The file check sees contours as stored: the stored first point stays first after
    // an inserted start point.
    f.doc.m_bFileCheckRunning = 1;
    f.doc.m_bKeepContourStarts = 1;
    const std::vector<CGlyphPoint> stored = f.Glyph(1);
    ASSERT_GE(stored.size(), 5u);
    EXPECT_POINTS(std::vector<CGlyphPoint>(stored.begin(), stored.begin() + 5), P(25, 10, 0x101), P(10, 0, 0),
                  P(20, 0, 1), P(30, 10, 1), P(40, 20, 0x200));
}

TEST(GlyphRead, ContoursOfOneOrTwoPointsAreDropped)
{
    FixtureDoc f(glyphfont::GlyphFont({{},
                                       SimpleGlyph({{{5, 5, on}}, {{0, 0, on}, {9, 9, on}}, kTriangle}),
                                       SimpleGlyph({{{5, 5, on}}, {{0, 0, on}, {9, 9, off}}})}));
    EXPECT_POINTS(f.Glyph(1), P(201, 101, 0x101), P(301, 101, 1), P(201, 201, 0x201));
    EXPECT_TRUE(f.Glyph(2).empty());
}

TEST(GlyphRead, RepeatedFlagStopsAtTheLastPoint)
{
    // One contour of three points: flag 0x09 (on-curve, repeat) with a count of 5,
    // which only two points remain for; the x and y words follow at once.
    Bytes g;
    for (uint16_t v : {1, 0, 0, 0, 0, /*endPts*/ 2, /*instructionLength*/ 0})
        glyphfont::Put16(g, v);
    g.push_back(0x09);
    g.push_back(0x05);
    for (uint16_t v : {10, 10, 10, /*y*/ 0, 5, 5})
        glyphfont::Put16(g, v);
    FixtureDoc f(glyphfont::GlyphFont({{}, g}));
    EXPECT_POINTS(f.Glyph(1), P(10, 0, 0x101), P(20, 5, 1), P(30, 10, 0x201));
}

TEST(GlyphRead, OutlineStandsAtTheLeftSideBearing)
{
    // xMin 10 in the glyph's header, 40 in hmtx: the outline moves right by 30.
    const glyphfont::Contour c = {{10, 0, on}, {60, 0, on}, {10, 50, on}};
    FixtureDoc f(glyphfont::GlyphFont({{}, SimpleGlyph({c}, 10)}, {0, 40}));
    EXPECT_POINTS(f.Glyph(1), P(40, 0, 0x101), P(90, 0, 1), P(40, 50, 0x201));
    EXPECT_EQ(f.Char('A'), f.Glyph(1));
    EXPECT_EQ(f.doc.GetLeftSideBearingOfCode('A', 0, kCodeTypeUnicode, false), 40);
    EXPECT_EQ(f.doc.GetLeftSideBearingOfCode('Z', 0, kCodeTypeUnicode, false), 0);   // no glyph

    // 16-bit arithmetic: a shift past 32767 wraps.
    FixtureDoc w(glyphfont::GlyphFont({{}, SimpleGlyph({{{32000, 0, on}, {32001, 0, on}, {32000, 9, on}}}, -1000)},
                                      {0, 0}));
    EXPECT_EQ(w.Glyph(1).at(0).x, int16_t(uint16_t(33000)));
}

TEST(GlyphRead, CompositeComponentsAreTransformedAndMoved)
{
    struct Case {
        const char* what;
        Component component;
        std::vector<CGlyphPoint> expected;
    };
    const Case cases[] = {
        {"scale 0.5, offsets (100, -20)", {1, 100, -20, 0x0003, {0x2000}},
         {P(200, 30, 0x101), P(250, 30, 1), P(200, 80, 0x201)}},
        {"x scale 1, y scale -1", {1, 0, 0, 0x0003, {0x4000, -0x4000}},
         {P(201, -101, 0x101), P(301, -101, 1), P(201, -201, 0x201)}},
        {"two by two swapping x and y", {1, 0, 0, 0x0003, {0, 0x4000, 0x4000, 0}},
         {P(101, 201, 0x101), P(101, 301, 1), P(201, 201, 0x201)}},
        {"signed byte offsets", {1, -5, -128, 0x0002, {}},
         {P(196, -27, 0x101), P(296, -27, 1), P(196, 73, 0x201)}},
        {"products truncate toward zero", {2, 0, 0, 0x0003, {0x2000}},
         {P(-1, -1, 0x101), P(1, -1, 1), P(0, 1, 0x201)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureDoc f(glyphfont::GlyphFont(
            {{}, SimpleGlyph({kTriangle}), SimpleGlyph({{{-3, -3, on}, {3, -3, on}, {0, 3, on}}}),
             CompositeGlyph({c.component})},
            {0, 201, -3, 0}));
        // A component keeps its own coordinates: its side bearing plays no part.
        EXPECT_EQ(f.Glyph(3), c.expected) << Describe(f.Glyph(3));
        EXPECT_EQ(f.doc.m_lastGlyphHeader.numberOfContours, -1);   // the composite's own header
    }
}

// A composite glyph stands at its hmtx left side bearing like a simple one: the
// outline moves by lsb - the header's xMin, as rasterisers place it (they put the
// origin at xMin - lsb), so the outline the editor shows is the one the font shows.
TEST(GlyphRead, CompositeStandsAtItsLeftSideBearingLikeASimpleGlyph)
{
    const struct {
        const char* what;
        int16_t headerXMin;
        int16_t lsb;
        int shift;
    } cases[] = {
        {"side bearing equal to the header's xMin", 201, 201, 0},
        {"header xMin one below the side bearing", 200, 201, 1},
        {"header xMin one above the side bearing", 202, 201, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureDoc f(glyphfont::GlyphFont({{}, SimpleGlyph({kTriangle}), CompositeGlyph({{1, 0, 0, 0x0003, {}}}, c.headerXMin)},
                                          {0, 201, c.lsb}));
        EXPECT_POINTS(f.Glyph(2), P(201 + c.shift, 101, 0x101), P(301 + c.shift, 101, 1), P(201 + c.shift, 201, 0x201));
    }
}

TEST(GlyphRead, ComponentsThatHoldNoOutlineGiveNothing)
{
    // Glyph 4 has no data: its loca offset is where glyph 5 begins, and reading it as a
    // component must not give glyph 5's square.
    const Bytes square = SimpleGlyph({{{0, 0, on}, {0, 50, on}, {50, 50, on}, {50, 0, on}}});
    Bytes noContours;
    for (uint16_t v : {0, 0, 0, 0, 0})
        glyphfont::Put16(noContours, v);
    FixtureDoc f(glyphfont::GlyphFont({
        {},
        SimpleGlyph({kTriangle}),                 // 1
        CompositeGlyph({{1, 7, 7}}),              // 2: composite, read through to glyph 1
        noContours,                               // 3: header only
        {},                                       // 4: no data
        square,                                   // 5
        CompositeGlyph({{2}, {3}, {4}, {999}, {6}, {1, 1000, 0}}),   // 6: each kind, itself, then glyph 1
        CompositeGlyph({{7}}),                    // 7: refers to itself only
    }));
    EXPECT_POINTS(f.Glyph(6), P(208, 108, 0x101), P(308, 108, 1), P(208, 208, 0x201), P(1201, 101, 0x101),
                  P(1301, 101, 1), P(1201, 201, 0x201));
    EXPECT_TRUE(f.Glyph(7).empty());
    EXPECT_TRUE(f.host.m_messages.empty()) << f.host.Texts().join(u'|').toStdString();
}

TEST(GlyphRead, CompositeCutShortEndsWithoutHanging)
{
    // A composite at the very end of glyf that announces more components than there
    // are: the components read so far stay, the read ends.
    struct Case {
        const char* what;
        size_t extraBytes;    // bytes of a further component record that are present
        bool readError;       // a 16-bit item was cut in half
    };
    for (const Case& c : {Case{"ends after a record", 0, false}, Case{"ends inside the next flags", 1, true},
                          Case{"ends inside the next glyph index", 3, true}}) {
        SCOPED_TRACE(c.what);
        Bytes composite = CompositeGlyph({{1, 10, 0, 0x0003 | 0x0020}});
        const Bytes next = {0x00, 0x23, 0x00, 0x01};
        composite.insert(composite.end(), next.begin(), next.begin() + ptrdiff_t(c.extraBytes));
        auto tables = glyphfont::GlyphFontTables({{}, SimpleGlyph({kTriangle}), composite});
        // No padding behind the last glyph: glyf ends where the composite does.
        const size_t compositeAt = (SimpleGlyph({kTriangle}).size() + 3) / 4 * 4;
        tables[1].bytes.resize(compositeAt + composite.size());
        FixtureDoc f(tables);
        EXPECT_POINTS(f.Glyph(2), P(211, 101, 0x101), P(311, 101, 1), P(211, 201, 0x201));
        EXPECT_EQ(f.host.m_messages.size(), c.readError ? 1u : 0u);
    }
}

TEST(GlyphRead, CompositeWithInstructionsIsNoted)
{
    FixtureDoc f(glyphfont::GlyphFont({{}, SimpleGlyph({kTriangle}), CompositeGlyph({{1}}, 0, Bytes{0xB0, 0x01})}));
    EXPECT_EQ(f.doc.m_bCompositeWithInstructions, 0);
    EXPECT_EQ(f.Glyph(2).size(), 3u);
    EXPECT_EQ(f.doc.m_bCompositeWithInstructions, 1);
}

TEST(GlyphRead, DamagedSimpleGlyphsReadAsEmpty)
{
    const glyphfont::Contour six = {{0, 0, on}, {10, 0, on}, {10, 10, on}, {0, 10, on}, {5, 5, on}, {6, 6, on}};
    // End points that go back would let the first contour reach past the second.
    const Bytes backwards = SimpleGlyph({six}, 0, std::vector<uint16_t>{3, 1, 5});
    // Coordinates cut short by the end of glyf.
    Bytes cut = SimpleGlyph({kTriangle});
    cut.resize(cut.size() - 3);
    auto tables = glyphfont::GlyphFontTables({{}, backwards, cut});
    tables[1].bytes.resize(tables[1].bytes.size() - 4 + (cut.size() % 4 == 0 ? 4 : cut.size() % 4));
    FixtureDoc f(tables);
    EXPECT_TRUE(f.Glyph(1).empty());
    EXPECT_TRUE(f.Glyph(2).empty());
    // The file check stops at the end points that go back, and keeps them to report.
    f.doc.m_bFileCheckRunning = 1;
    EXPECT_TRUE(f.Glyph(1).empty());
    EXPECT_EQ(f.doc.m_lastGlyphHeader.endPtsOfContours, (std::vector<uint16_t>{3, 1, 5}));
}

TEST(GlyphRead, LocaOffsets)
{
    const Bytes triangle = SimpleGlyph({kTriangle});
    const int64_t t = int64_t(triangle.size() + 3) / 4 * 4;   // glyph data are padded to 4 bytes
    for (const int16_t format : {0, 1}) {
        SCOPED_TRACE(format);
        FixtureDoc f(glyphfont::GlyphFont({{}, triangle, {}, triangle}, {}, format));
        EXPECT_EQ(f.doc.GetGlyphOffset(0), 0);
        EXPECT_EQ(f.doc.GetNextGlyphOffset(0), 0);     // glyph 0 has no data
        EXPECT_EQ(f.doc.GetGlyphOffset(1), 0);
        EXPECT_EQ(f.doc.GetNextGlyphOffset(1), t);
        EXPECT_EQ(f.doc.GetGlyphOffset(2), t);
        EXPECT_EQ(f.doc.GetNextGlyphOffset(2), t);
        EXPECT_EQ(f.doc.GetNextGlyphOffset(3), 2 * t);
        EXPECT_EQ(f.doc.GetGlyphOffset(4), 2 * t);     // the closing loca entry
        EXPECT_EQ(f.doc.GetNextGlyphOffset(4), -1);
        EXPECT_EQ(f.doc.GetGlyphOffset(kNoGlyph), 0);
        EXPECT_EQ(f.doc.GetNextGlyphOffset(kNoGlyph), 0);
        EXPECT_EQ(f.doc.GetGlyphOffsetOfCode('C', 0, kCodeTypeUnicode, false), t);
        EXPECT_EQ(f.doc.GetNextGlyphOffsetOfCode('C', 0, kCodeTypeUnicode, false), 2 * t);
        EXPECT_EQ(f.Glyph(3), f.Glyph(1));
        EXPECT_EQ(f.Char('C', t), f.Glyph(3));
    }
}

TEST(GlyphRead, GlyphWithoutDataReadsNoPointsOfTheNextGlyph)
{
    // 'B' is glyph 2, without data: its loca offset is where glyph 3's data begin.
    const Bytes triangle = SimpleGlyph({kTriangle});
    for (const int16_t format : {0, 1}) {
        SCOPED_TRACE(format);
        FixtureDoc f(glyphfont::GlyphFont({{}, triangle, {}, triangle}, {}, format));
        EXPECT_EQ(f.Char('C').size(), 3u);
        EXPECT_TRUE(f.Char('B').empty());
        EXPECT_EQ(f.doc.m_lastGlyphHeader.numberOfContours, 0);
        EXPECT_EQ(f.doc.m_lastGlyphHeader.yMax, 0);   // not the triangle's top
        EXPECT_TRUE(f.Glyph(2).empty());
        EXPECT_TRUE(f.host.m_messages.empty());
    }
}

TEST(GlyphRead, GlyphWhoseDataLiePastTheEndIsAReadError)
{
    // Glyph 2's loca entries point at or past the end of glyf (long format).
    const Bytes triangle = SimpleGlyph({kTriangle});
    for (const uint32_t start : {0u, 4u, 0x10000u}) {
        SCOPED_TRACE(start);
        auto tables = glyphfont::GlyphFontTables({{}, triangle, triangle});
        Bytes& loca = tables[5].bytes;
        const uint32_t at = uint32_t(tables[1].bytes.size()) + start, end = at + 16;
        for (int i = 0; i < 4; ++i) {
            loca[8 + size_t(i)] = uint8_t(at >> (24 - 8 * i));
            loca[12 + size_t(i)] = uint8_t(end >> (24 - 8 * i));
        }
        FixtureDoc f(tables);
        ASSERT_EQ(f.doc.GetGlyphOffset(2), int64_t(at));
        EXPECT_EQ(f.Glyph(1).size(), 3u);
        EXPECT_TRUE(f.host.m_messages.empty());
        EXPECT_TRUE(f.Glyph(2).empty());
        EXPECT_TRUE(f.Char('B').empty());
        EXPECT_EQ(f.host.Texts(), QStringList(2, QStringLiteral("リードエラーが発生しました")));
    }
}

TEST(GlyphRead, UnknownLocaFormatReadsNoComponents)
{
    FixtureDoc f(glyphfont::GlyphFont({{}, SimpleGlyph({kTriangle}), CompositeGlyph({{1}, {1, 5, 5}})}));
    const int64_t compositeAt = f.doc.GetGlyphOffset(2);
    f.doc.m_head.indexToLocFormat = 2;
    EXPECT_EQ(f.doc.GetGlyphOffset(1), 0);
    EXPECT_EQ(f.doc.GetNextGlyphOffset(1), 0);
    EXPECT_TRUE(f.Char('B', compositeAt).empty());
    // One message per component.
    EXPECT_EQ(f.host.Texts(), QStringList(2, QStringLiteral("'head'テーブルの'indexToLocFormat'が不適当です")));
}

TEST(GlyphRead, CorruptedGlyphDataNeverReadsOutsideGlyf)
{
    // Random bytes written over the glyph data and loca of a font with simple and
    // composite glyphs: every glyph still reads (fewer points or none) without
    // leaving glyf, looping or growing past the point limit. The sanitizer builds
    // check the bounds.
    const auto tables = glyphfont::GlyphFontTables({
        {},
        SimpleGlyph({kTriangle, {{0, 0, off}, {50, 50, off}, {90, 0, on}, {40, -20, off}}}),
        CompositeGlyph({{1, 10, 10, 0x0003, {0x2000}}, {1, -5, 3, 0x0002, {0, 0x4000, 0x4000, 0}}, {3}}),
        CompositeGlyph({{2}, {1, 0, 0, 0x0003, {0x4000, -0x4000}}}, 0, Bytes{1, 2, 3}),
        SimpleGlyph({{{0, 0, on}, {0, 50, on}, {50, 50, on}, {50, 0, on}}}),
    });
    const Bytes clean = testfont::BuildSfnt(tables);
    const size_t glyfAt = testfont::TableOffset(clean, tables, Tag("glyf"));
    const size_t glyfEnd = glyfAt + tables[1].bytes.size();
    const size_t locaAt = testfont::TableOffset(clean, tables, Tag("loca"));
    std::mt19937 random(20240501);
    for (int round = 0; round < 1000; ++round) {
        Bytes font = clean;
        const int hits = 1 + int(random() % 6);
        for (int i = 0; i < hits; ++i) {
            const bool loca = random() % 8 == 0;
            const size_t at = loca ? locaAt + random() % tables[5].bytes.size()
                                   : glyfAt + random() % (glyfEnd - glyfAt);
            font[at] = uint8_t(random());
        }
        FixtureDoc f(font);
        for (uint16_t g = 0; g < 6; ++g)
            EXPECT_LE(f.Glyph(g).size(), kMaxGlyphPoints);
        EXPECT_LE(f.Char('C').size(), kMaxGlyphPoints);
    }
}

TEST(GlyphRead, PointsOutsideCompleteContoursAreMarked)
{
    constexpr uint16_t S = kPointContourStart | kPointOnCurve, E = kPointContourEnd | kPointOnCurve, M = kPointOnCurve;
    struct Case {
        const char* what;
        std::vector<uint16_t> flags;
        std::vector<bool> marked;
        int contours;
    };
    const Case cases[] = {
        {"one complete contour", {S, M, E}, {false, false, false}, 1},
        {"points before the first start", {M, S, M, E}, {true, false, false, false}, 1},
        {"a last contour without an end", {S, M, E, S, M}, {false, false, false, true, true}, 1},
        {"a start before the end", {S, M, S, M, E}, {true, true, false, false, false}, 1},
        {"a lone start", {S}, {true}, 0},
        {"a start that is its own end", {S | E, M, E}, {false, false, false}, 1},
        {"two complete contours", {S, E, S, M, M, E}, {false, false, false, false, false, false}, 2},
        {"an end without a start", {S, E, E}, {false, false, true}, 1},
        {"no points", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CGlyphPoint> points;
        for (size_t i = 0; i < c.flags.size(); ++i)
            points.emplace_back(int16_t(10 * i), int16_t(-5 * int(i)), c.flags[i]);
        // The writer's quick count answers only for outlines of complete contours.
        const bool complete = std::none_of(c.marked.begin(), c.marked.end(), [](bool m) { return m; });
        EXPECT_EQ(CountContoursWhenComplete(points), complete ? c.contours : -1);
        MarkPointsOutsideContours(points);
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(bool(points[i].flags & kPointIncomplete), c.marked[i]) << "point " << i;
        EXPECT_EQ(CountOutputContours(points), c.contours);
        ClearOutsideContourMarks(points);
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(points[i].flags, c.flags[i]);
    }

    // The document's forms work on a view state's glyph; the box leaves marked points out.
    FakeHost host;
    CKanvelDoc doc;
    doc.m_arrViewData[0].m_charData.m_arrPoints = {P(0, 0, S), P(100, -40, M), P(50, 70, E), P(900, 900, S),
                                                   P(-900, 5, M)};
    doc.MarkPointsOutsideContours(0);
    EXPECT_EQ(doc.CountOutputContours(0), 1);
    int16_t x0 = 1, y0 = 1, x1 = 1, y1 = 1;
    EXPECT_TRUE(doc.GetViewOutlineBounds(0, x0, y0, x1, y1));
    EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({0, -40, 100, 70}));
    doc.ClearOutsideContourMarks(0);
    EXPECT_EQ(doc.m_arrViewData[0].m_charData.m_arrPoints[4].flags, M);
    doc.m_arrViewData[0].m_charData.m_arrPoints = {P(3, 3, M)};
    doc.MarkPointsOutsideContours(0);
    EXPECT_FALSE(doc.GetViewOutlineBounds(0, x0, y0, x1, y1));
    EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({0, 0, 0, 0}));
    EXPECT_THROW(doc.MarkPointsOutsideContours(1), InvalidArgumentException);
    EXPECT_THROW(doc.CountOutputContours(-1), InvalidArgumentException);
}

} // namespace
