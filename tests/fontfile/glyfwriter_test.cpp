// The glyph writer: flag runs, deltas, padding, contours left out, the shift; the
// written glyph decoded by fontTools (the independent oracle) and read back by the
// editor's own glyph reader; and the font-wide extremes recomputed from glyf.

#include "fontwritechecks.h"
#include "testfontbuilder.h"

#include "document/glyphread.h"
#include "document/kanveldoc.h"
#include "fontfile/glyfwriter.h"
#include "platform/bytefile.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using testfont::Bytes;
using testfont::Tag;

struct P {
    int x, y;
    bool on = true;
};

// Points of one closed contour with the editor's flags: start (and on-curve) on the
// first point, end on the last.
std::vector<CGlyphPoint> Contour(const std::vector<P>& pts)
{
    std::vector<CGlyphPoint> out;
    for (size_t i = 0; i < pts.size(); ++i) {
        uint16_t flags = pts[i].on ? kPointOnCurve : 0;
        if (i == 0)
            flags |= kPointContourStart;
        if (i + 1 == pts.size())
            flags |= kPointContourEnd;
        out.emplace_back(int16_t(pts[i].x), int16_t(pts[i].y), flags);
    }
    return out;
}

std::vector<CGlyphPoint> Join(std::initializer_list<std::vector<CGlyphPoint>> contours)
{
    std::vector<CGlyphPoint> out;
    for (const auto& c : contours)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

// n on-curve points one unit apart along x: every point has the same flag (x short
// and positive, y unchanged).
std::vector<CGlyphPoint> SameFlagContour(int n)
{
    std::vector<P> pts;
    for (int i = 1; i <= n; ++i)
        pts.push_back({i, 0});
    return Contour(pts);
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b.at(at) << 8 | b.at(at + 1));
}

// The flag bytes of an encoded glyph without instructions: behind the header, the
// end points and the instruction length.
std::vector<uint8_t> PackedFlagsOf(const std::vector<uint8_t>& glyph, size_t packedCount)
{
    const size_t contours = U16(glyph, 0);
    const size_t at = 10 + 2 * contours + 2;
    return std::vector<uint8_t>(glyph.begin() + ptrdiff_t(at), glyph.begin() + ptrdiff_t(at + packedCount));
}

QString Hex(const std::vector<uint8_t>& b)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())).toHex());
}

// ---------------------------------------------------------------------------
// Flag runs

TEST(GlyfWriterFlags, RunsNeverCountMoreThan255Repeats)
{
    constexpr uint8_t f = 0x33;          // on curve, x short positive, y same
    constexpr uint8_t r = f | 0x08;      // the same with the repeat bit
    struct Case {
        int points;
        std::vector<uint8_t> packed;
    };
    const Case cases[] = {
        {1, {f}},
        {2, {r, 1}},
        {255, {r, 254}},
        {256, {r, 255}},
        {257, {r, 255, f}},
        {258, {r, 255, r, 1}},
        {300, {r, 255, r, 43}},
        {512, {r, 255, r, 255}},
        {513, {r, 255, r, 255, f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        std::vector<uint8_t> flags(size_t(c.points), f);
        EXPECT_EQ(PackGlyphFlags(flags), c.packed);
        // The same runs inside a whole glyph, where the first point's delta is 1 too
        // (a contour needs two points at least to be complete).
        if (c.points < 2)
            continue;
        const EncodedGlyph g = EncodeSimpleGlyph(SameFlagContour(c.points), {}, 0, 0);
        EXPECT_EQ(PackedFlagsOf(g.bytes, c.packed.size()), c.packed);
    }
    EXPECT_EQ(PackGlyphFlags(std::vector<uint8_t>{1, 0, 1, 1, 0}), (std::vector<uint8_t>{1, 0, 1 | 8, 1, 0}));
}

// ---------------------------------------------------------------------------
// Layout of one glyph

TEST(GlyfWriter, ShortAndLongDeltasCarryTheirBits)
{
    // x steps +100, -100, +256 (too far for a byte), y constant then -1.
    const EncodedGlyph g = EncodeSimpleGlyph(Contour({{100, 0}, {200, 0}, {100, 0}, {356, -1}}), {}, 0, 0);
    ASSERT_EQ(U16(g.bytes, 0), 1);
    EXPECT_EQ(U16(g.bytes, 10), 3);   // end point
    EXPECT_EQ(U16(g.bytes, 12), 0);   // no instructions
    // Flags: +100 short positive (0x12), y same (0x20), on curve.
    EXPECT_EQ(g.bytes[14], 0x01 | 0x12 | 0x20 | 0x08);   // with the next point equal
    EXPECT_EQ(g.bytes[15], 1);                           // one repeat
    EXPECT_EQ(g.bytes[16], 0x01 | 0x02 | 0x20);          // -100: short, negative
    EXPECT_EQ(g.bytes[17], 0x01 | 0x04);                 // +256 as i16; y -1 short negative
    // x: 100, 100, 100 as bytes, then 256 as i16; y: 1 as a byte.
    const std::vector<uint8_t> coords(g.bytes.begin() + 18, g.bytes.begin() + 24);
    EXPECT_EQ(coords, (std::vector<uint8_t>{100, 100, 100, 0x01, 0x00, 1}));
    EXPECT_EQ(g.bytes.size(), 24u);
    EXPECT_EQ(g.xMin, 100);
    EXPECT_EQ(g.xMax, 356);
    EXPECT_EQ(g.yMin, -1);
    EXPECT_EQ(g.yMax, 0);
}

TEST(GlyfWriter, PadsTo4AndCountsInstructions)
{
    // 14 bytes of header, end point and instruction length, 16 of instructions, 3 flags
    // and two i16 values: 37 bytes, padded with three zeros.
    const std::vector<uint8_t> program(16, 0xB0);
    const EncodedGlyph g = EncodeSimpleGlyph(Contour({{0, 0}, {1000, 0}, {1000, 1000}}), program, 0, 0);
    ASSERT_EQ(g.bytes.size(), 40u);
    EXPECT_EQ(U16(g.bytes, 12), 16);
    EXPECT_EQ((std::vector<uint8_t>(g.bytes.end() - 3, g.bytes.end())), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(g.bytes[35], 0x03);   // the last y value, 1000 = 0x03E8, ends before the padding
    EXPECT_EQ(g.bytes[36], 0xE8);
}

TEST(GlyfWriter, IncompleteContoursAreLeftOut)
{
    // No complete contour: nothing at all.
    std::vector<CGlyphPoint> open = SameFlagContour(3);
    open.back().flags &= uint16_t(~kPointContourEnd);
    EncodedGlyph g = EncodeSimpleGlyph(open, {}, 0, 0);
    EXPECT_TRUE(g.bytes.empty());
    EXPECT_EQ(g.xMin | g.yMin | g.xMax | g.yMax, 0);

    // A closed contour, a dangling point, another closed contour: the dangling point
    // moves neither the box nor the second contour's end point.
    std::vector<CGlyphPoint> outline = Join({Contour({{0, 0}, {10, 0}, {10, 10}}),
                                             {CGlyphPoint(int16_t(-500), int16_t(900), kPointOnCurve)},
                                             Contour({{20, 20}, {30, 20}, {30, 30}, {20, 30}})});
    const std::vector<CGlyphPoint> before = outline;
    g = EncodeSimpleGlyph(outline, {}, 0, 0);
    EXPECT_EQ(outline, before);
    ASSERT_EQ(U16(g.bytes, 0), 2);
    EXPECT_EQ(U16(g.bytes, 10), 2);
    EXPECT_EQ(U16(g.bytes, 12), 6);
    EXPECT_EQ(g.xMin, 0);
    EXPECT_EQ(g.yMax, 30);
}

TEST(GlyfWriter, ShiftMovesTheGlyphNotTheOutline)
{
    const std::vector<CGlyphPoint> outline = Contour({{0, 0}, {100, 0}, {100, 100}});
    const EncodedGlyph g = EncodeSimpleGlyph(outline, {}, 50, -20);
    EXPECT_EQ(outline, Contour({{0, 0}, {100, 0}, {100, 100}}));
    EXPECT_EQ(g.xMin, 50);
    EXPECT_EQ(g.yMin, -20);
    EXPECT_EQ(g.xMax, 150);
    EXPECT_EQ(g.yMax, 80);
}

TEST(GlyfWriter, RefusesWhatTheFormatCannotHold)
{
    // Neighbours 32768 apart: a 16-bit delta would wrap.
    EXPECT_THROW((void)EncodeSimpleGlyph(Contour({{-16384, 0}, {16384, 0}, {0, 10}}), {}, 0, 0), InvalidArgumentException);
    EXPECT_THROW((void)EncodeSimpleGlyph(Contour({{0, 32767}, {0, -2}, {5, 5}}), {}, 0, 0), InvalidArgumentException);
    // Shifted off the 16-bit range.
    EXPECT_THROW((void)EncodeSimpleGlyph(Contour({{32000, 0}, {0, 0}, {0, 10}}), {}, 1000, 0), InvalidArgumentException);
    // More points than end points can count.
    EXPECT_THROW((void)EncodeSimpleGlyph(SameFlagContour(70000), {}, 0, 0), InvalidArgumentException);
    // Exactly 32767 apart still fits.
    EXPECT_NO_THROW((void)EncodeSimpleGlyph(Contour({{-16384, 0}, {16383, 0}, {0, 10}}), {}, 0, 0));
}

// ---------------------------------------------------------------------------
// The written glyphs, decoded by fontTools and by the editor's reader

struct OracleCase {
    const char* what;
    std::vector<CGlyphPoint> outline;
};

std::vector<OracleCase> OracleCases()
{
    std::vector<OracleCase> cases;
    for (int n : {255, 256, 257, 300, 511, 512, 513})
        cases.push_back({"same flag run", SameFlagContour(n)});
    // Deltas at the ends of the byte and word ranges, in both directions.
    cases.push_back({"byte and word limits",
                     Contour({{-32768, 0}, {-1, 255}, {254, 0}, {-1, -255}, {-257, 1}, {-1, 257}, {32766, -32511},
                              {32767, 256}, {0, 32767, false}, {-32768, 0}, {-32768, -32768}, {-1, -1, false}})});
    cases.push_back({"quadratic contours and a hole",
                     Join({Contour({{0, 0}, {0, 700, false}, {700, 700}, {700, 0, false}}),
                           Contour({{100, 100}, {600, 100}, {600, 600, false}, {100, 600}})})});
    // A run that crosses the 255/256 boundary while other flags interrupt it.
    std::vector<P> mixed;
    for (int i = 0; i < 600; ++i)
        mixed.push_back({i + 1, i == 256 || i == 300 ? 5 : 0, i % 97 != 0});
    mixed.front().on = true;
    cases.push_back({"interrupted runs", Contour(mixed)});
    return cases;
}

TEST(GlyfWriterOracle, FontToolsDecodesTheWrittenOutline)
{
    if (!fontwrite::CheckersInstalled())
        GTEST_SKIP() << "fontTools or ots-sanitize not installed";
    const std::vector<OracleCase> cases = OracleCases();
    QJsonArray hex;
    std::vector<EncodedGlyph> encoded;
    for (const OracleCase& c : cases) {
        encoded.push_back(EncodeSimpleGlyph(c.outline, {}, 0, 0));
        hex.append(Hex(encoded.back().bytes));
    }
    const QJsonArray decoded =
        fontwrite::RunFontTools({QStringLiteral("glyphs")}, QJsonDocument(hex).toJson(QJsonDocument::Compact)).array();
    ASSERT_EQ(decoded.size(), qsizetype(cases.size()));
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].what);
        const std::vector<CGlyphPoint>& outline = cases[k].outline;
        const QJsonObject g = decoded[qsizetype(k)].toObject();
        const QJsonArray coords = g[QStringLiteral("coords")].toArray();
        const QJsonArray onCurve = g[QStringLiteral("onCurve")].toArray();
        ASSERT_EQ(coords.size(), qsizetype(outline.size()));
        std::vector<int> ends;
        for (size_t i = 0; i < outline.size(); ++i) {
            const QJsonArray p = coords[qsizetype(i)].toArray();
            EXPECT_EQ(p[0].toInt(), outline[i].x) << "point " << i;
            EXPECT_EQ(p[1].toInt(), outline[i].y) << "point " << i;
            EXPECT_EQ(onCurve[qsizetype(i)].toInt(), outline[i].IsOnCurve() ? 1 : 0) << "point " << i;
            if (outline[i].IsContourEnd())
                ends.push_back(int(i));
        }
        const QJsonArray endPts = g[QStringLiteral("endPts")].toArray();
        ASSERT_EQ(endPts.size(), qsizetype(ends.size()));
        for (size_t i = 0; i < ends.size(); ++i)
            EXPECT_EQ(endPts[qsizetype(i)].toInt(), ends[i]);
        const QJsonArray box = g[QStringLiteral("box")].toArray();
        EXPECT_EQ(box[0].toInt(), encoded[k].xMin);
        EXPECT_EQ(box[1].toInt(), encoded[k].yMin);
        EXPECT_EQ(box[2].toInt(), encoded[k].xMax);
        EXPECT_EQ(box[3].toInt(), encoded[k].yMax);
    }
}

// A font whose glyphs 1.. are the given glyph records (long loca).
Bytes FontWithGlyphs(const std::vector<std::vector<uint8_t>>& glyphs)
{
    const uint16_t numGlyphs = uint16_t(glyphs.size() + 1);
    std::vector<testfont::Table> tables = testfont::MinimalFont(numGlyphs);
    BinaryWriter glyf, loca;
    loca.u32(0);
    loca.u32(0);   // glyph 0 empty
    for (const auto& g : glyphs) {
        glyf.bytes(g);
        loca.u32(uint32_t(glyf.size()));
    }
    testfont::SetTable(tables, Tag("glyf"), glyf.release());
    testfont::SetTable(tables, Tag("loca"), loca.release());
    testfont::SetTable(tables, Tag("head"), testfont::Head(1));
    return testfont::BuildSfnt(tables);
}

TEST(GlyfWriterRoundTrip, TheGlyphReaderGetsTheSameOutlineBack)
{
    const std::vector<OracleCase> cases = OracleCases();
    std::vector<std::vector<uint8_t>> glyphs;
    for (const OracleCase& c : cases)
        glyphs.push_back(EncodeSimpleGlyph(c.outline, {}, 0, 0).bytes);
    const Bytes font = FontWithGlyphs(glyphs);
    CKanvelDoc doc;
    const BinaryReader file(font);
    ASSERT_EQ(doc.ReadFontImage(file, 0, false), QString());
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].what);
        std::vector<CGlyphPoint> back;
        doc.ReadSimpleGlyph(back, file, doc.GetGlyphOffset(uint16_t(k + 1)));
        EXPECT_EQ(back, cases[k].outline);
    }
}

// ---------------------------------------------------------------------------
// The document's glyph writer

TEST(GlyfWriterDocument, WritesAtTheGlyphOffsetAndKeepsTheOutline)
{
    const std::vector<uint8_t> first = EncodeSimpleGlyph(Contour({{0, 0}, {10, 0}, {10, 10}}), {}, 0, 0).bytes;
    const Bytes font = FontWithGlyphs({first, first});
    CKanvelDoc doc;
    ASSERT_EQ(doc.ReadFontImage(BinaryReader(font), 0, false), QString());
    doc.m_arrViewData[0].m_charData.m_arrPoints = Contour({{1, 2}, {300, 2}, {300, 400}});
    const std::vector<CGlyphPoint> before = doc.m_arrViewData[0].m_charData.m_arrPoints;

    MemoryFile file(testfont::ToQByteArray(font));
    int16_t xMin, yMin, xMax, yMax;
    const int32_t written = doc.WriteGlyph(0, file, uint32_t(first.size()), 7, -2, xMin, yMin, xMax, yMax);
    const std::vector<uint8_t> expected = EncodeSimpleGlyph(before, {}, 7, -2).bytes;
    EXPECT_EQ(written, int32_t(expected.size()));
    EXPECT_EQ(doc.m_arrViewData[0].m_charData.m_arrPoints, before);
    EXPECT_EQ(xMin, 8);
    EXPECT_EQ(yMin, 0);
    EXPECT_EQ(xMax, 307);
    EXPECT_EQ(yMax, 398);
    const size_t at = doc.TableRecord(kSlotGlyf).offset + first.size();
    const std::span<const uint8_t> bytes = file.Data().subspan(at, expected.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);

    // No complete contour: nothing written, a zero box.
    doc.m_arrViewData[0].m_charData.m_arrPoints.back().flags &= uint16_t(~kPointContourEnd);
    EXPECT_EQ(doc.WriteGlyph(0, file, 0, 0, 0, xMin, yMin, xMax, yMax), 0);
    EXPECT_EQ(xMin | yMin | xMax | yMax, 0);
    EXPECT_THROW(doc.WriteGlyph(5, file, 0, 0, 0, xMin, yMin, xMax, yMax), InvalidArgumentException);
}

// ---------------------------------------------------------------------------
// Font-wide extremes

class RecalcMetrics : public testing::Test {
protected:
    // Glyph 1: box (10, -20)..(110, 80); glyph 2: box (-30, 0)..(470, 900); glyph 3 empty.
    void Load(int fontKind)
    {
        const std::vector<uint8_t> a = EncodeSimpleGlyph(Contour({{10, -20}, {110, -20}, {110, 80}}), {}, 0, 0).bytes;
        const std::vector<uint8_t> b =
            EncodeSimpleGlyph(Join({Contour({{-30, 0}, {470, 0}, {470, 900}}), Contour({{0, 10}, {5, 10}, {5, 15}})}),
                              std::vector<uint8_t>(9, 0xB0), 0, 0)
                .bytes;
        m_font = FontWithGlyphs({a, b, {}});
        ASSERT_EQ(m_doc.ReadFontImage(BinaryReader(m_font), 0, false), QString());
        m_doc.m_nFontKind = fontKind;
        // Advances 501 and 502 with lsb 10 and -30 for glyphs 1 and 2.
        m_doc.m_hmtx.hMetrics[1].lsb = 10;
        m_doc.m_hmtx.hMetrics[2].lsb = -30;
    }
    BinaryReader Glyf() const { return TableBytes(BinaryReader(m_font), m_doc.TableRecord(kSlotGlyf)); }

    Bytes m_font;
    CKanvelDoc m_doc;
};

TEST_F(RecalcMetrics, ExtremesComeFromTheSimpleGlyphs)
{
    Load(1);
    m_doc.m_strNames[kNameSubfamily] = QStringLiteral("Bold Italic");
    m_doc.RecalcFontMetrics(Glyf(), false);
    EXPECT_EQ(m_doc.m_maxp.maxPoints, 6);
    EXPECT_EQ(m_doc.m_maxp.maxContours, 2);
    EXPECT_EQ(m_doc.m_maxp.maxSizeOfInstructions, 9);
    EXPECT_EQ(m_doc.m_hhea.advanceWidthMax, 502);
    EXPECT_EQ(m_doc.m_hhea.minLeftSideBearing, -30);
    EXPECT_EQ(m_doc.m_hhea.minRightSideBearing, 502 + 30 - 500);   // glyph 2
    EXPECT_EQ(m_doc.m_hhea.xMaxExtent, -30 + 500);
    EXPECT_EQ(m_doc.m_head.xMin, -30);
    EXPECT_EQ(m_doc.m_head.yMin, -20);
    EXPECT_EQ(m_doc.m_head.xMax, 470);
    EXPECT_EQ(m_doc.m_head.yMax, 900);
    EXPECT_EQ(m_doc.m_head.macStyle, 3);
}

TEST_F(RecalcMetrics, JapaneseAndGaijiBoxesSpanTheEm)
{
    Load(0);
    // em 1000, ascender 880, descender -120: the glyphs stay inside, so xMax is the em.
    m_doc.RecalcFontMetrics(Glyf(), false);
    EXPECT_EQ(m_doc.m_head.xMin, -30);
    EXPECT_EQ(m_doc.m_head.xMax, 1000 + 20);   // glyph 2 reaches 20 above the ascender
    m_doc.RecalcFontMetrics(Glyf(), true);
    EXPECT_EQ(m_doc.m_head.xMin, 0);
    EXPECT_EQ(m_doc.m_head.xMax, 1000);
    EXPECT_EQ(m_doc.m_head.yMin, -20);
}

TEST_F(RecalcMetrics, NoGlyphCountedGivesZerosNotSentinels)
{
    Load(1);
    m_doc.m_loca.offsets.assign(m_doc.m_loca.offsets.size(), 0);   // every glyph empty
    m_doc.m_strNames[kNameSubfamily] = QStringLiteral("bold");
    m_doc.RecalcFontMetrics(Glyf(), false);
    EXPECT_EQ(m_doc.m_maxp.maxPoints, 0);
    EXPECT_EQ(m_doc.m_hhea.minLeftSideBearing, 0);
    EXPECT_EQ(m_doc.m_hhea.minRightSideBearing, 0);
    EXPECT_EQ(m_doc.m_hhea.xMaxExtent, 0);
    EXPECT_EQ(m_doc.m_head.xMin, 0);
    EXPECT_EQ(m_doc.m_head.yMin, 0);
    EXPECT_EQ(m_doc.m_head.xMax, 0);
    EXPECT_EQ(m_doc.m_head.yMax, 0);
    EXPECT_EQ(m_doc.m_head.macStyle, 0);   // case matters
}

TEST_F(RecalcMetrics, GlyphsOutsideGlyfAreNotCounted)
{
    Load(1);
    m_doc.m_loca.offsets[2] = 0x7FFFFFF0;   // glyph 2 starts far beyond glyf
    m_doc.RecalcFontMetrics(Glyf(), false);
    EXPECT_EQ(m_doc.m_maxp.maxPoints, 3);   // only glyph 1 counted
    EXPECT_EQ(m_doc.m_maxp.maxContours, 1);
    EXPECT_EQ(m_doc.m_head.yMax, 80);
}

} // namespace
