// Code to glyph through every cmap format, vertical substitutes and the reverse map,
// on documents filled field by field (the real fonts are in glyphlookup_realfonts_test).

#include "glyphlookupfixture.h"

#include "document/kanveldoc.h"

#include <gtest/gtest.h>


using namespace lookupfixture;

namespace {

// A Unicode font of 20 glyphs: 'A'..'E' by delta to glyphs 1..5, U+3042..U+3044
// through glyph ids 6, 0 (no glyph), 7, and U+0410 by a wrapping delta to glyph 4.
void FillUnicodeFont(CKanvelDoc& doc)
{
    SetGlyphCount(doc, 20);
    UseFormat4(doc, Format4({{0x41, 0x45, uint16_t(1 - 0x41), {}},
                             {0x0410, 0x0410, 0xFBF4, {}},   // 0x0410 + 0xFBF4 = 0x10004 -> 4
                             {0x3042, 0x3044, 0, {6, 0, 7}}}));
}

} // namespace

TEST(GlyphLookup, Format4MapsBySegmentDeltaAndGlyphIds)
{
    CKanvelDoc doc;
    FillUnicodeFont(doc);
    struct Case {
        uint32_t code;
        int32_t codeType;
        uint16_t glyph;
    };
    const Case cases[] = {
        {0x41, kCodeTypeUnicode, 1},
        {0x45, kCodeTypeUnicode, 5},
        {0x40, kCodeTypeUnicode, kNoGlyph},      // before the segment
        {0x46, kCodeTypeUnicode, kNoGlyph},      // between segments
        {0x0410, kCodeTypeUnicode, 4},           // idDelta wraps modulo 65536
        {0x3042, kCodeTypeUnicode, 6},
        {0x3043, kCodeTypeUnicode, kNoGlyph},    // glyph id 0 in the array
        {0x3044, kCodeTypeUnicode, 7},
        {0xFFFF, kCodeTypeUnicode, kNoGlyph},    // the closing segment maps nothing
        {0x4E00, kCodeTypeUnicode, kNoGlyph},    // above every end code but 0xFFFF
        {0x13042, kCodeTypeUnicode, kNoGlyph},   // never its low 16 bits
        {0x82A0, kCodeTypeShiftJIS, 6},          // Shift-JIS read as U+3042
        {0x2422, kCodeTypeJIS, 6},
        {0x41, kCodeTypeFont, 1},
        {0x41, 4, kNoGlyph},                     // no such code type: code 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc.FindGlyphIndex(c.code, 0, c.codeType, false), c.glyph) << std::hex << c.code << " type " << c.codeType;

    // The Part's example: 'A' with idDelta 0xFFC3 is glyph 4.
    CKanvelDoc wrap;
    SetGlyphCount(wrap, 5);
    UseFormat4(wrap, Format4({{0x41, 0x41, 0xFFC3, {}}}));
    EXPECT_EQ(wrap.FindGlyphIndex(0x41, 0, kCodeTypeUnicode, false), 4);
}

TEST(GlyphLookup, GlyphsNotBelowNumGlyphsAreNoGlyph)
{
    CKanvelDoc doc;
    SetGlyphCount(doc, 3);
    UseFormat4(doc, Format4({{0x41, 0x43, uint16_t(1 - 0x41), {}}}));   // 'C' would be glyph 3
    EXPECT_EQ(doc.FindGlyphIndex(0x42, 0, kCodeTypeUnicode, false), 2);
    EXPECT_EQ(doc.FindGlyphIndex(0x43, 0, kCodeTypeUnicode, false), kNoGlyph);
    doc.BuildGlyphToCodeMap();
    EXPECT_EQ(doc.GetCodeOfGlyph(2), 0x42u);
    EXPECT_EQ(doc.GetCodeOfGlyph(3), 0u);
    EXPECT_EQ(doc.GetCodeOfGlyph(kNoGlyph), 0u);
}

TEST(GlyphLookup, DamagedFormat4GivesNoGlyphWithoutStrayReads)
{
    // Each case breaks one thing the lookup computes a position from; every code of the
    // table's range is looked up (the sanitizer build catches a read outside the arrays).
    struct Case {
        const char* what;
        sfnt_cmap_Format4 table;
    };
    std::vector<Case> cases;
    {
        sfnt_cmap_Format4 t = Format4({{0x41, 0x5A, 0, {1, 2, 3}}});
        t.idRangeOffsetAndGlyphIdArray[0] = 0xFFFE;   // far past the glyph id array
        cases.push_back({"idRangeOffset past the array", t});
    }
    {
        sfnt_cmap_Format4 t = Format4({{0x41, 0x5A, 0, {1, 2, 3}}});   // 26 codes, 3 glyph ids
        cases.push_back({"run shorter than the segment", t});
    }
    {
        sfnt_cmap_Format4 t = Format4({{0x41, 0x5A, 0, {}}});
        t.segCountX2 = 400;   // announces more segments than the arrays hold
        cases.push_back({"segment count larger than the arrays", t});
    }
    {
        sfnt_cmap_Format4 t = Format4({{0x41, 0x5A, 0, {}}});
        t.endCode.clear();
        t.startCode.clear();
        cases.push_back({"no segment arrays", t});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKanvelDoc doc;
        SetGlyphCount(doc, 100);
        UseFormat4(doc, c.table);
        doc.CheckCmap4EndCodes();
        for (uint32_t code = 0; code <= 0xFFFF; ++code) {
            const uint16_t g = doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, false);
            ASSERT_TRUE(g == kNoGlyph || g < 100) << std::hex << code;
        }
        doc.BuildGlyphToCodeMap();
        doc.m_bCmap4InnerEndCode = 1;   // the linear search as well
        for (uint32_t code = 0x30; code <= 0x60; ++code)
            (void)doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, false);
    }
    // The run that is too short still maps the codes it holds.
    CKanvelDoc doc;
    SetGlyphCount(doc, 100);
    UseFormat4(doc, Format4({{0x41, 0x5A, 0, {1, 2, 3}}}));
    EXPECT_EQ(doc.FindGlyphIndex(0x43, 0, kCodeTypeUnicode, false), 3);
    EXPECT_EQ(doc.FindGlyphIndex(0x44, 0, kCodeTypeUnicode, false), kNoGlyph);
}

TEST(GlyphLookup, InnerEndCodeSelectsTheLinearSearch)
{
    CKanvelDoc doc;
    SetGlyphCount(doc, 20);
    // 'A'..'C', an early 0xFFFF segment, then a leftover segment the search never reaches.
    UseFormat4(doc, Format4({{0x41, 0x43, uint16_t(1 - 0x41), {}}, {0xFFFF, 0xFFFF, 1, {}}, {0x61, 0x63, uint16_t(10 - 0x61), {}}},
                            false));
    doc.CheckCmap4EndCodes();
    EXPECT_EQ(doc.m_bCmap4InnerEndCode, 1);
    EXPECT_EQ(doc.FindGlyphIndex(0x42, 0, kCodeTypeUnicode, false), 2);
    EXPECT_EQ(doc.FindGlyphIndex(0x62, 0, kCodeTypeUnicode, false), kNoGlyph);
    doc.BuildGlyphToCodeMap();
    EXPECT_EQ(doc.GetCodeOfGlyph(2), 0x42u);
    EXPECT_EQ(doc.GetCodeOfGlyph(11), 0x62u);   // the reverse map walks every segment

    CKanvelDoc sound;
    FillUnicodeFont(sound);
    sound.CheckCmap4EndCodes();
    EXPECT_EQ(sound.m_bCmap4InnerEndCode, 0);
    // Format 12 takes precedence, so format 4 is never searched linearly.
    UseFormat12(doc, {{0x41, 0x43, 1}});
    doc.CheckCmap4EndCodes();
    EXPECT_EQ(doc.m_bCmap4InnerEndCode, 0);
}

namespace {

// A Shift-JIS format-2 subtable as the font file holds it: one-byte codes 0x20..0x7E
// through subheader 0 (glyph = code - 0x1F), and lead byte 0x82 with trail bytes
// 0x9F..0xA1 through subheader 1 (glyph ids 100, 0, 102). Lead byte 0x83 points at a
// subheader that does not exist.
sfnt_cmap_Format2 ShiftJISFormat2(uint16_t subheader1RangeOffsetFix = 0)
{
    BinaryWriter w;
    w.u16(2);
    const auto length = w.reserveU16();
    w.u16(0);
    for (int high = 0; high < 256; ++high)
        w.u16(high == 0x82 ? 8 : high == 0x83 ? 16 : 0);
    // Words: 3 + 256 = 259 header words; subheaders at 259 (k = 0) and 263 (k = 1);
    // subheader 0 is followed by subheader 1 and then by the glyph ids.
    const size_t subHeaders = 259;
    const size_t glyphIds = subHeaders + 8;   // 0x5F one-byte ids, then three two-byte ids
    // subheader 0: firstCode 0x20, 0x5F entries, idDelta 0; idRangeOffset from its field
    w.u16(0x20);
    w.u16(0x5F);
    w.u16(0);
    w.u16(uint16_t(2 * (glyphIds - (subHeaders + 3))));
    // subheader 1: firstCode 0x9F, 3 entries, idDelta 0
    w.u16(0x9F);
    w.u16(3);
    w.u16(0);
    w.u16(uint16_t(2 * (glyphIds + 0x5F - (subHeaders + 4 + 3)) + subheader1RangeOffsetFix));
    for (uint16_t code = 0x20; code < 0x7F; ++code)
        w.u16(uint16_t(code - 0x1F));
    w.u16(100);
    w.u16(0);
    w.u16(102);
    w.patch(length, uint16_t(w.size()));
    const std::vector<uint8_t> bytes = w.release();
    return sfnt_cmap_Format2::Parse(BinaryReader(bytes));
}

} // namespace

TEST(GlyphLookup, Format2MapsOneAndTwoByteCodes)
{
    CKanvelDoc doc;
    SetGlyphCount(doc, 200);
    doc.m_cmap.format2 = ShiftJISFormat2();
    doc.m_cmap.hasFormat2 = true;
    doc.m_cmap.format2Record = AddRecord(doc, 3, 2);
    struct Case {
        uint32_t code;
        int32_t codeType;
        uint16_t glyph;
    };
    const Case cases[] = {
        {0x41, kCodeTypeShiftJIS, 0x41 - 0x1F},
        {0x829F, kCodeTypeShiftJIS, 100},
        {0x82A0, kCodeTypeShiftJIS, kNoGlyph},   // glyph id 0
        {0x82A1, kCodeTypeShiftJIS, 102},
        {0x82A2, kCodeTypeShiftJIS, kNoGlyph},   // past the run
        {0x829E, kCodeTypeShiftJIS, kNoGlyph},   // before the run
        {0x8141, kCodeTypeShiftJIS, kNoGlyph},   // lead byte with subheader 0
        {0x8340, kCodeTypeShiftJIS, kNoGlyph},   // subheader index past the subheaders
        {0x3041, kCodeTypeUnicode, 100},         // Unicode read as Shift-JIS 0x829F
        {0x2421, kCodeTypeJIS, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc.FindGlyphIndex(c.code, 0, c.codeType, false), c.glyph) << std::hex << c.code;

    doc.BuildGlyphToCodeMap();
    EXPECT_EQ(doc.GetCodeOfGlyph(100), 0x3041u);   // the reverse map holds Unicode
    EXPECT_EQ(doc.GetCodeOfGlyph(0x41 - 0x1F), 0x41u);

    // A run whose idRangeOffset points past the subtable maps nothing.
    CKanvelDoc damaged;
    SetGlyphCount(damaged, 200);
    damaged.m_cmap.format2 = ShiftJISFormat2(0x4000);
    damaged.m_cmap.hasFormat2 = true;
    damaged.m_cmap.format2Record = AddRecord(damaged, 3, 2);
    for (uint32_t trail = 0x9F; trail <= 0xA1; ++trail)
        EXPECT_EQ(damaged.FindGlyphIndex(0x8200 | trail, 0, kCodeTypeShiftJIS, false), kNoGlyph);
    damaged.BuildGlyphToCodeMap();
    EXPECT_EQ(damaged.GetCodeOfGlyph(100), 0u);
}

TEST(GlyphLookup, FormatTwelveComesFirstAndShiftJISCmapsTakeShiftJISCodes)
{
    CKanvelDoc doc;
    FillUnicodeFont(doc);
    UseFormat12(doc, {{0x41, 0x41, 9}, {0x20B9F, 0x20B9F, 8}});
    EXPECT_EQ(doc.FindGlyphIndex(0x41, 0, kCodeTypeUnicode, false), 9);
    EXPECT_EQ(doc.FindGlyphIndex(0x42, 0, kCodeTypeUnicode, false), kNoGlyph);   // format 4 is not asked
    EXPECT_EQ(doc.FindGlyphIndex(0x20B9F, 0, kCodeTypeUnicode, false), 8);

    // A (3,2) format-4 cmap holds Shift-JIS codes.
    CKanvelDoc sjis;
    SetGlyphCount(sjis, 20);
    UseFormat4(sjis, Format4({{0x82A0, 0x82A0, uint16_t(5 - 0x82A0), {}}}), 3, 2);
    EXPECT_EQ(sjis.FindGlyphIndex(0x82A0, 0, kCodeTypeShiftJIS, false), 5);
    EXPECT_EQ(sjis.FindGlyphIndex(0x3042, 0, kCodeTypeUnicode, false), 5);
    sjis.BuildGlyphToCodeMap();
    EXPECT_EQ(sjis.GetCodeOfGlyph(5), 0x3042u);

    // No format 12, 4 or 2: nothing maps, and there is no reverse map.
    CKanvelDoc none;
    SetGlyphCount(none, 5);
    EXPECT_EQ(none.FindGlyphIndex(0x41, 0, kCodeTypeUnicode, false), kNoGlyph);
    none.BuildGlyphToCodeMap();
    EXPECT_TRUE(none.m_arrGlyphToCode.empty());
}

TEST(GlyphLookup, VariationSequencesComeFromTheListThenFromFormat14)
{
    CKanvelDoc doc;
    SetGlyphCount(doc, 50);
    UseFormat12(doc, {{0x845B, 0x845B, 10}, {0x9089, 0x9089, 20}});
    // U+845B has two sequences (listed); U+9089 one (not listed, still mapped).
    sfnt_cmap_Format14_VarSelectorRecords e0100;
    e0100.varSelector = 0xE0100;
    e0100.defaultUVS.push_back({0x845B, 0});
    e0100.nonDefaultUVS.push_back({0x9089, 21});
    sfnt_cmap_Format14_VarSelectorRecords e0101;
    e0101.varSelector = 0xE0101;
    e0101.nonDefaultUVS.push_back({0x845B, 11});
    doc.m_cmap.format14.records = {e0100, e0101};
    doc.m_cmap.hasFormat14 = true;
    doc.BuildUnicodeIVSList();
    ASSERT_EQ(doc.m_arrUnicodeIVS.size(), 1u);

    EXPECT_EQ(doc.FindGlyphIndex(0x845B, 0xE0100, kCodeTypeUnicode, false), 10);   // default: the base glyph
    EXPECT_EQ(doc.FindGlyphIndex(0x845B, 0xE0101, kCodeTypeUnicode, false), 11);
    EXPECT_EQ(doc.FindGlyphIndex(0x9089, 0xE0100, kCodeTypeUnicode, false), 21);
    EXPECT_EQ(doc.FindGlyphIndex(0x9089, 0xE0101, kCodeTypeUnicode, false), kNoGlyph);
    EXPECT_EQ(doc.FindGlyphIndex(0x4E00, 0xE0100, kCodeTypeUnicode, false), kNoGlyph);
    // A selector counts only with Unicode codes.
    EXPECT_EQ(doc.FindGlyphIndex(0x845B, 0xE0101, kCodeTypeFont, false), 10);

    // A sequence's glyph not below numGlyphs is no glyph.
    doc.AddUnicodeIVS(0x845B, 0xE0102, 60, 0);
    EXPECT_EQ(doc.FindGlyphIndex(0x845B, 0xE0102, kCodeTypeUnicode, false), kNoGlyph);
}

TEST(GlyphLookup, VerticalSubstitutesFromMortBeforeGsub)
{
    CKanvelDoc doc;
    FillUnicodeFont(doc);
    EXPECT_EQ(doc.GetVerticalGlyph(6), kNoGlyph);   // neither table
    UseGsubVerticals(doc, {{6, 16}, {7, 25}, {6, 17}});   // 25 is no glyph of the font
    EXPECT_EQ(doc.GetVerticalGlyph(6), 16);   // the first pair decides
    EXPECT_EQ(doc.GetVerticalGlyph(7), kNoGlyph);
    EXPECT_FALSE(doc.HasVerticalGlyph(7));
    EXPECT_TRUE(doc.HasVerticalGlyph(6));
    EXPECT_EQ(doc.GetVerticalGlyph(kNoGlyph), kNoGlyph);
    EXPECT_EQ(doc.FindGlyphIndex(0x3042, 0, kCodeTypeUnicode, true), 16);
    // A character whose glyph has no substitute has no vertical glyph, not its own.
    EXPECT_EQ(doc.FindGlyphIndex(0x41, 0, kCodeTypeUnicode, true), kNoGlyph);

    SetTablePresent(doc, kSlotMort);
    doc.m_mort.pairs = {{1, 18}};
    EXPECT_EQ(doc.GetVerticalGlyph(1), 18);
    EXPECT_EQ(doc.GetVerticalGlyph(6), kNoGlyph);   // mort present: GSUB is not asked
}

TEST(GlyphLookup, LargeSortedMortIsSearchedByHalving)
{
    CKanvelDoc doc;
    SetGlyphCount(doc, 30000);
    SetTablePresent(doc, kSlotMort);
    for (uint16_t g = 0; g < 10000; ++g)
        doc.m_mort.pairs.push_back({uint16_t(2 * g + 1), uint16_t(20000 + g)});
    doc.m_bLargeMort = 1;
    EXPECT_EQ(doc.GetVerticalGlyph(1), 20000);
    EXPECT_EQ(doc.GetVerticalGlyph(19999), 29999);
    EXPECT_EQ(doc.GetVerticalGlyph(2), kNoGlyph);
    EXPECT_EQ(doc.GetVerticalGlyph(20001), kNoGlyph);
    doc.m_mort.pairs.back().vertGlyph = 40000;   // not a glyph: no substitute
    EXPECT_FALSE(doc.HasVerticalGlyph(19999));
    EXPECT_EQ(doc.GetVerticalGlyph(19999), kNoGlyph);
}

// The reverse map names a code for every glyph a format-4 segment maps, whether or not
// the lookup reaches that code; only 0xFFFF never maps.
TEST(GlyphLookup, ReverseMapTakesEveryFormat4SegmentButCode0xFFFF)
{
    struct Case {
        const char* what;
        std::vector<Segment> segments;
        bool close;
        uint16_t glyph;
        uint32_t code;
    };
    const Case cases[] = {
        {"a segment after an early 0xFFFF end code",
         {{0x41, 0x41, uint16_t(1 - 0x41), {}}, {0xFFFF, 0xFFFF, 1, {}}, {0x61, 0x61, uint16_t(10 - 0x61), {}}},
         false, 10, 0x61},
        {"a code below 0xFFFF in the segment ending there",
         {{0x41, 0x41, uint16_t(1 - 0x41), {}}, {0xFF21, 0xFFFF, uint16_t(5 - 0xFF21), {}}}, false, 5, 0xFF21},
        {"0xFFFF itself in the segment ending there",
         {{0x41, 0x41, uint16_t(1 - 0x41), {}}, {0xFFFE, 0xFFFF, uint16_t(5 - 0xFFFE), {}}}, false, 6, 0},
        {"the closing segment's delta names no glyph", {{0x41, 0x41, uint16_t(1 - 0x41), {}}}, true, 0, 0},
        {"the later of two overlapping segments",
         {{0x41, 0x42, uint16_t(1 - 0x41), {}}, {0x42, 0x42, uint16_t(7 - 0x42), {}}}, true, 7, 0x42},
        {"the earlier of two overlapping segments",
         {{0x41, 0x42, uint16_t(1 - 0x41), {}}, {0x42, 0x42, uint16_t(7 - 0x42), {}}}, true, 2, 0x42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKanvelDoc doc;
        SetGlyphCount(doc, 20);
        UseFormat4(doc, Format4(c.segments, c.close));
        doc.CheckCmap4EndCodes();
        doc.BuildGlyphToCodeMap();
        EXPECT_EQ(doc.GetCodeOfGlyph(c.glyph), c.code);
    }
}

TEST(GlyphLookup, ReverseMapPrefersSpaceThenCmapOrderThenAShiftJISCode)
{
    CKanvelDoc doc;
    SetGlyphCount(doc, 20);
    UseFormat4(doc, Format4({
        {0x20, 0x20, uint16_t(3 - 0x20), {}},       // space -> 3
        {0xA0, 0xA0, uint16_t(3 - 0xA0), {}},       // no-break space -> 3 too: the space stays
        {0x2015, 0x2015, uint16_t(4 - 0x2015), {}}, // has a Shift-JIS code
        {0x2500, 0x2501, 0, {5, 5}},                // both have one: the first stays
        {0x3000, 0x3000, uint16_t(6 - 0x3000), {}},
        {0xE000, 0xE000, uint16_t(6 - 0xE000), {}}, // both have one (the user area)
        {0xF900, 0xF900, uint16_t(7 - 0xF900), {}}, // no Shift-JIS code...
        {0xFF01, 0xFF01, uint16_t(7 - 0xFF01), {}}, // ...so the later code with one wins
    }));
    doc.BuildGlyphToCodeMap();
    EXPECT_EQ(doc.GetCodeOfGlyph(3), 0x20u);
    EXPECT_EQ(doc.GetCodeOfGlyph(5), 0x2500u);
    EXPECT_EQ(doc.GetCodeOfGlyph(6), 0x3000u);
    EXPECT_EQ(doc.GetCodeOfGlyph(7), 0xFF01u);

    // A glyph reached only as a vertical substitute maps to its character; one reached
    // directly keeps its own code.
    UseGsubVerticals(doc, {{5, 10}, {6, 7}});
    doc.BuildGlyphToCodeMap();
    EXPECT_EQ(doc.GetCodeOfGlyph(10), 0x2500u);
    EXPECT_EQ(doc.GetCodeOfGlyph(7), 0xFF01u);
    EXPECT_EQ(doc.GetCodeOfGlyph(11), 0u);
}

// Format 12 decides as format 4 does, in the order the file lists its groups, also
// when they are not sorted by code.
TEST(GlyphLookup, ReverseMapOfFormat12FollowsTheFileOrderOfItsGroups)
{
    CKanvelDoc doc;
    SetGlyphCount(doc, 20);
    UseFormat12(doc, {
        {0x4E00, 0x4E00, 5},   // listed first: stays, though a lower code follows
        {0x3042, 0x3042, 5},
        {0xFF01, 0xFF01, 6},   // has a Shift-JIS code...
        {0xF900, 0xF900, 6},   // ...this one not: the first stays
        {0x2F00, 0x2F00, 7},   // no Shift-JIS code...
        {0x2015, 0x2015, 7},   // ...so the later code with one wins
        {0x3000, 0x3000, 8},
        {0x20, 0x20, 8},       // the space wins wherever it is listed
    });
    doc.BuildGlyphToCodeMap();
    EXPECT_EQ(doc.GetCodeOfGlyph(5), 0x4E00u);
    EXPECT_EQ(doc.GetCodeOfGlyph(6), 0xFF01u);
    EXPECT_EQ(doc.GetCodeOfGlyph(7), 0x2015u);
    EXPECT_EQ(doc.GetCodeOfGlyph(8), 0x20u);
}

TEST(GlyphLookup, ReverseMapOfHugeOrOverlappingFormat12GroupsIsBounded)
{
    CKanvelDoc doc;
    SetGlyphCount(doc, 100);
    std::vector<sfnt_cmap_Format12_Group> groups;
    // A thousand groups claiming every 32-bit code, and one inverted group.
    for (uint32_t i = 0; i < 1000; ++i)
        groups.push_back({0, 0xFFFFFFFF, 5 + i});
    groups.push_back({0x50000, 0x40000, 1});
    UseFormat12(doc, groups);
    doc.BuildGlyphToCodeMap();   // unbounded, this would walk 4 * 10^12 codes
    doc.UpdateCodeRange();
    ASSERT_EQ(doc.m_arrGlyphToCode.size(), 100u);
    // Only the first group is walked, once, up to U+10FFFF: glyph ids wrap every 65536
    // codes, so glyph 6 is reached from U+0001 first, and glyph 5 from U+0000 (never
    // recorded) and then U+10000.
    EXPECT_EQ(doc.GetCodeOfGlyph(6), 1u);
    EXPECT_EQ(doc.GetCodeOfGlyph(5), 0x10000u);
    EXPECT_LE(doc.m_nLastCode, 0x10FFFF);
}

TEST(GlyphLookup, CmapEncodingRecords)
{
    CKanvelDoc doc;
    AddRecord(doc, 0, 3);
    AddRecord(doc, 3, 1);
    EXPECT_TRUE(doc.HasCmapEncoding(3, 1));
    EXPECT_TRUE(doc.HasCmapEncoding(0, 3));
    EXPECT_FALSE(doc.HasCmapEncoding(3, 10));
}
