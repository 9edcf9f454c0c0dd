// Character lookups and the classification of an opened font: native code type,
// font kind, code range, the IVS list and the OS/2 and symbol traits.

#include "fakedocumentframe.h"
#include "glyphlookupfixture.h"

#include "document/kanveldoc.h"

#include <gtest/gtest.h>

using namespace lookupfixture;

// Each row builds a new document, so no kind or range leaks from one row to the next. Among the
// (3,1) rows Latin letters alone give kind 1, while a single code such as U+3000 or U+4E8C beside
// them turns it into 0.
TEST(CharLookup, FontKindFollowsTheWindowsRecordAndTheMappedCodes)
{
    struct Case {
        const char* what;
        uint16_t platformID;
        uint16_t encodingID;
        std::vector<Segment> segments;
        std::vector<sfnt_cmap_Format12_Group> groups;
        // The return value expected of DetectFontKind. False means that it could not choose, and
        // then the kind must stay what it was before the call.
        bool decided;
        int32_t kind;
    };
    const Case cases[] = {
        {"(3,1) Latin letters only", 3, 1, {{0x41, 0x5A, 0, {}}}, {}, true, 1},
        {"(3,1) with the ideographic space", 3, 1, {{0x41, 0x5A, 0, {}}, {0x3000, 0x3000, 0, {}}}, {}, true, 0},
        {"(3,1) with one kanji of the first block", 3, 1, {{0x41, 0x5A, 0, {}}, {0x4E8C, 0x4E8C, 0, {}}}, {}, true, 0},
        {"(3,1) private use only", 3, 1, {{0xE001, 0xE0FF, 0, {}}}, {}, true, 0},
        {"(3,1) reaching U+20000", 3, 1, {{0x41, 0x5A, 0, {}}}, {{0x41, 0x5A, 1}, {0x20000, 0x20000, 3}}, true, 0},
        {"(3,0) symbol", 3, 0, {{0xF041, 0xF05A, 0, {}}}, {}, true, 2},
        {"(3,2) Shift-JIS", 3, 2, {{0x41, 0x5A, 0, {}}}, {}, true, 0},
        {"(3,10) full Unicode", 3, 10, {{0x41, 0x5A, 0, {}}}, {}, true, 0},
        {"(1,0) mapping 'A'", 1, 0, {{0x41, 0x41, 0, {}}}, {}, true, 1},
        {"(1,0) mapping only U+F041", 1, 0, {{0xF041, 0xF041, 0, {}}}, {}, true, 2},
        {"(1,0) mapping neither", 1, 0, {{0x3042, 0x3042, 0, {}}}, {}, false, 7},
        {"(3,5) an encoding not listed", 3, 5, {{0x41, 0x41, 0, {}}}, {}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKanvelDoc doc;
        SetGlyphCount(doc, 300);
        // The table of cases is const, so the segments are copied before their deltas are filled
        // in.
        std::vector<Segment> segments = c.segments;
        // The delta is added modulo 65536. For start 0x4E8C it is 0xB175, and 0x4E8C + 0xB175 =
        // 0x10001, which wraps to glyph 1. The longest segment, U+E001 to U+E0FF, thus ends at
        // glyph 255, inside the 300 glyphs set above.
        for (Segment& s : segments)
            s.delta = uint16_t(1 - s.start);   // each segment from glyph 1
        UseFormat4(doc, Format4(segments), c.platformID, c.encodingID);
        if (!c.groups.empty())
            UseFormat12(doc, c.groups);
        // The range is read from the subtables as they stand, so this comes after both are filled.
        // In the row with groups the last code becomes 0x20000, which a 16-bit format 4 segment
        // could not express.
        doc.UpdateCodeRange();
        // 7 is none of the kinds 0, 1 and 2 that a decided row expects, so a kind left untouched
        // shows up. The undecided (1,0) row expects exactly this 7 to survive.
        doc.m_nFontKind = 7;
        EXPECT_EQ(doc.DetectFontKind(), c.decided);
        EXPECT_EQ(doc.m_nFontKind, c.kind);
    }
}

// A (3,2) record alone selects Shift-JIS. As soon as a (3,1) record stands before or after it the
// answer is Unicode, and a font without records counts as Unicode too.
TEST(CharLookup, NativeCodeTypeIsShiftJISOnlyWithoutAUnicodeRecord)
{
    struct Case {
        std::vector<std::pair<uint16_t, uint16_t>> records;
        int32_t type;
    };
    const Case cases[] = {
        {{{3, 2}}, kCodeTypeShiftJIS},
        {{{3, 2}, {3, 1}}, kCodeTypeUnicode},
        {{{3, 1}, {3, 2}}, kCodeTypeUnicode},
        {{{1, 1}, {3, 10}}, kCodeTypeUnicode},
        {{}, kCodeTypeUnicode},
    };
    for (const Case& c : cases) {
        CKanvelDoc doc;
        for (const auto& [p, e] : c.records)
            AddRecord(doc, p, e);
        // A value set beforehand shows that the call writes its answer in each case, including the
        // one with no records, instead of leaving an old type standing.
        doc.m_nNativeCodeType = 99;
        doc.DetectNativeCodeType();
        EXPECT_EQ(doc.m_nNativeCodeType, c.type) << c.records.size();
    }
}

TEST(CharLookup, CodeRangeReadsNothingOutsideItsArrays)
{
    CKanvelDoc doc;
    // With no subtable filled, the range falls back to 1 and 0xFFFE, the same pair expected
    // further down for a format 4 without usable segments.
    doc.UpdateCodeRange();
    EXPECT_EQ(doc.m_nFirstCode, 1);
    EXPECT_EQ(doc.m_nLastCode, 0xFFFE);

    UseFormat4(doc, Format4({{0x20, 0x7E, 0, {}}, {0x3000, 0x30FF, 0, {}}}));
    doc.UpdateCodeRange();
    EXPECT_EQ(doc.m_nFirstCode, 0x20);
    EXPECT_EQ(doc.m_nLastCode, 0x30FF);   // the segment before the closing one

    // Only the closing segment, or no segment at all: as if there were no format 4.
    for (bool close : {true, false}) {
        CKanvelDoc one;
        // With close true the table holds just the terminating segment, with false it is empty.
        // Neither has a segment before the closing one, so looking one back from the end would
        // leave the array.
        UseFormat4(one, Format4({}, close));
        one.UpdateCodeRange();
        EXPECT_EQ(one.m_nFirstCode, 1);
        EXPECT_EQ(one.m_nLastCode, 0xFFFE);
    }
    // Format 12 without groups is passed over; with groups it decides.
    UseFormat12(doc, {});
    // The document still has its format 4 segments from above, so the last code stays 0x30FF when
    // the group list is empty.
    doc.UpdateCodeRange();
    EXPECT_EQ(doc.m_nLastCode, 0x30FF);
    // The first code comes from the first group and the last code from the end of the last group.
    // Both are stored results, so UpdateCodeRange has to run again after the groups change.
    doc.m_cmap.format12.groups = {{0x20, 0x7E, 1}, {0x20000, 0x2A6DF, 100}};
    doc.UpdateCodeRange();
    EXPECT_EQ(doc.m_nFirstCode, 0x20);
    EXPECT_EQ(doc.m_nLastCode, 0x2A6DF);
    doc.m_cmap.format12.groups.back().endCharCode = 0xFFFFFFFF;   // damaged: kept within Unicode
    doc.UpdateCodeRange();
    EXPECT_EQ(doc.m_nLastCode, 0x10FFFF);
}

// A variation sequence is found through the document's sequences alone, never the
// cmap subtables; a base with a single sequence is not listed as having variants, yet
// its sequence is the font's and must give its glyph (a text renderer shows it).
TEST(CharLookup, VariationSequencesComeFromTheDocumentsListOnly)
{
    CKanvelDoc doc;
    SetGlyphCount(doc, 100);
    // A group gives its first code, last code and first glyph: U+4E00 to U+4E02 are glyphs 10 to
    // 12, and U+845B is glyph 20.
    UseFormat12(doc, {{0x4E00, 0x4E02, 10}, {0x845B, 0x845B, 20}});
    sfnt_cmap_Format14_VarSelectorRecords fe00;
    fe00.varSelector = 0xFE00;
    fe00.nonDefaultUVS = {{0x4E01, 50}};      // U+4E01: a single non-default sequence
    sfnt_cmap_Format14_VarSelectorRecords e0100;
    e0100.varSelector = 0xE0100;
    // The second number counts further codes after the first, so 0 covers U+845B alone. A default
    // sequence names no glyph of its own, which is why the expected glyph 20 comes from the base's
    // ordinary mapping.
    e0100.defaultUVS = {{0x845B, 0}};          // U+845B: a single default sequence
    e0100.nonDefaultUVS = {{0x4E00, 60}};
    sfnt_cmap_Format14_VarSelectorRecords e0101;
    e0101.varSelector = 0xE0101;
    e0101.nonDefaultUVS = {{0x4E00, 61}};
    doc.m_cmap.format14.records = {fe00, e0100, e0101};
    doc.m_cmap.hasFormat14 = true;

    // Besides the glyph, each row states whether the sequence is a default one and whether the
    // base is listed as having variants. The last two differ from the glyph answer: U+4E01 finds
    // glyph 50 and is still not listed.
    struct Case {
        const char* what;
        uint32_t base;
        uint32_t selector;
        uint16_t glyph;
        int32_t isDefault;
        bool listed;
    };
    const Case cases[] = {
        {"listed base, first selector", 0x4E00, 0xE0100, 60, 0, true},
        {"listed base, second selector", 0x4E00, 0xE0101, 61, 0, true},
        {"single non-default sequence", 0x4E01, 0xFE00, 50, 0, false},
        {"single default sequence: the base's glyph", 0x845B, 0xE0100, 20, 1, false},
        {"selector the base does not take", 0x4E01, 0xE0100, kNoGlyph, 0, false},
        {"base without sequences", 0x4E02, 0xE0100, kNoGlyph, 0, false},
    };
    // Before the list is built the subtable is not consulted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(doc.FindGlyphIndex(c.base, c.selector, kCodeTypeUnicode, false), kNoGlyph);
    }
    // The same cases are asked again after this call. Filling the format 14 records is not enough;
    // sequences become findable once the list is built from them.
    doc.BuildUnicodeIVSList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(doc.FindGlyphIndex(c.base, c.selector, kCodeTypeUnicode, false), c.glyph);
        EXPECT_EQ(doc.FindIVSGlyphIndex(c.base, c.selector), c.glyph);
        EXPECT_EQ(doc.IsDefaultUVS(c.base, c.selector), c.isDefault);
        std::vector<CIVSVariationSelectorInfo> selectors;
        EXPECT_EQ(doc.FindUnicodeIVS(c.base, selectors), c.listed);
    }
    ASSERT_EQ(doc.m_arrUnicodeIVS.size(), 1u);   // the variants' list holds U+4E00 alone
}

// The records are ordered by selector, not by base, so building the list has to gather each base's
// sequences across records. U+4E00 collects a default one from the second record and a mapped one
// from the third.
TEST(CharLookup, IvsListKeepsBasesWithSeveralSequencesInRecordOrder)
{
    CKanvelDoc doc;
    SetGlyphCount(doc, 100);
    UseFormat12(doc, {{0x4E00, 0x4E02, 10}, {0x845B, 0x845B, 20}});
    auto record = [](uint32_t selector, std::vector<sfnt_cmap_Format14_UnicodeValueRange> defaults,
                     std::vector<sfnt_cmap_Format14_UVSMapping> mappings) {
        sfnt_cmap_Format14_VarSelectorRecords r;
        r.varSelector = selector;
        r.defaultUVS = std::move(defaults);
        r.nonDefaultUVS = std::move(mappings);
        return r;
    };
    doc.m_cmap.format14.records = {
        record(0xFE00, {}, {{0x4E01, 50}}),                        // U+4E01: one sequence only
        record(0xE0100, {{0x4E00, 0}, {0x4E02, 0}}, {{0x845B, 60}}),   // U+4E00 and U+4E02 by default
        record(0xE0101, {}, {{0x4E00, 61}, {0x4E02, 62}, {0x845B, 63}}),
    };
    doc.m_cmap.hasFormat14 = true;
    doc.BuildUnicodeIVSList();

    ASSERT_EQ(doc.m_arrUnicodeIVS.size(), 3u);
    EXPECT_EQ(doc.m_arrUnicodeIVS[0].m_nCodePoint, 0x4E00u);
    EXPECT_EQ(doc.m_arrUnicodeIVS[1].m_nCodePoint, 0x4E02u);
    EXPECT_EQ(doc.m_arrUnicodeIVS[2].m_nCodePoint, 0x845Bu);
    // Each entry is selector, glyph and default flag. The default sequence under 0xE0100 takes
    // glyph 10 from the format 12 group, while 0xE0101 brings its own glyph 61.
    const std::vector<CIVSVariationSelectorInfo> expected4E00 = {{0xE0100, 10, 1}, {0xE0101, 61, 0}};
    EXPECT_EQ(doc.m_arrUnicodeIVS[0].m_arrSelectors, expected4E00);

    std::vector<CIVSVariationSelectorInfo> selectors;
    EXPECT_FALSE(doc.FindUnicodeIVS(0x4E01, selectors));   // a single sequence is not listed
    // A miss leaves the output vector empty, so a caller sees no single-sequence selectors through
    // it.
    EXPECT_TRUE(selectors.empty());
    EXPECT_TRUE(doc.FindUnicodeIVS(0x845B, selectors));
    ASSERT_EQ(selectors.size(), 2u);
    EXPECT_EQ(doc.FindIVSGlyphIndex(0x845B, 0xE0101), 63);
    EXPECT_EQ(doc.FindIVSGlyphIndex(0x845B, 0xE0102), kNoGlyph);
    EXPECT_EQ(doc.FindIVSGlyphIndex(0x9999, 0xE0100), kNoGlyph);
    EXPECT_TRUE(doc.HasIVSGlyph(0x4E02, 0xE0100));
    EXPECT_EQ(doc.IsDefaultUVS(0x4E02, 0xE0100), 1);
    EXPECT_EQ(doc.IsDefaultUVS(0x4E02, 0xE0101), 0);
    // U+4E05 has no sequence at all, yet the answer is 0, the same as for a non-default one. A 0
    // therefore does not prove that the sequence exists.
    EXPECT_EQ(doc.IsDefaultUVS(0x4E05, 0xE0101), 0);

    // Adding keeps the list sorted and appends to a known base.
    doc.AddUnicodeIVS(0x4E01, 0xE0103, 70, 0);
    // The bases go in out of order, above and below those already there, to exercise insertion at
    // the end and at the front. U+4E01 is listed with just one added sequence, so the rule of
    // several sequences applies to building, not to adding.
    doc.AddUnicodeIVS(0x10000, 0xE0100, 71, 0);
    doc.AddUnicodeIVS(0x100, 0xE0100, 72, 0);
    doc.AddUnicodeIVS(0x845B, 0xE0103, 73, 0);
    std::vector<uint32_t> bases;
    for (const CUnicodeIVS& e : doc.m_arrUnicodeIVS)
        bases.push_back(e.m_nCodePoint);
    EXPECT_EQ(bases, (std::vector<uint32_t>{0x100, 0x4E00, 0x4E01, 0x4E02, 0x845B, 0x10000}));
    // Index 4 is U+845B in the sorted list. The new selector must be last, behind the two that
    // building had found.
    EXPECT_EQ(doc.m_arrUnicodeIVS[4].m_arrSelectors.back(), CIVSVariationSelectorInfo(0xE0103, 73, 0));

    // An empty list answers nothing.
    CKanvelDoc empty;
    EXPECT_FALSE(empty.FindUnicodeIVS(0x4E00, selectors));
    EXPECT_EQ(empty.FindIVSGlyphIndex(0x4E00, 0xE0100), kNoGlyph);
}

TEST(CharLookup, ShiftJISCodesNeedAUnicodeValueUnlessTheCmapIsShiftJIS)
{
    // Codes 0..0x7F and 0x8540 (no character in code page 932) mapped to glyphs.
    const std::vector<Segment> segments = {{0x00, 0x7F, 1, {}}, {0x8540, 0x8540, uint16_t(200 - 0x8540), {}}};
    // In this (3,1) font the code is first turned into Unicode, so the segment at 0x8540 itself
    // does not help a Shift-JIS query for 0x8540.
    CKanvelDoc unicodeFont;
    SetGlyphCount(unicodeFont, 300);
    UseFormat4(unicodeFont, Format4(segments), 3, 1);
    // 0x8540 reads as U+0000, which has a glyph here, but stands for no character.
    EXPECT_NE(unicodeFont.FindGlyphIndex(0x8540, 0, kCodeTypeShiftJIS, false), kNoGlyph);
    // FindGlyphIndex alone yields the glyph of U+0000, which is glyph 1 here. HasGlyphForCode must
    // also reject a code without a character, or such codes would seem present in any font that
    // maps U+0000.
    EXPECT_FALSE(unicodeFont.HasGlyphForCode(0x8540, 0, kCodeTypeShiftJIS));
    EXPECT_TRUE(unicodeFont.HasGlyphForCode(0x41, 0, kCodeTypeShiftJIS));
    EXPECT_TRUE(unicodeFont.HasGlyphForCode(0x41, 0, kCodeTypeUnicode));
    EXPECT_FALSE(unicodeFont.HasGlyphForCode(0x3042, 0, kCodeTypeUnicode));

    CKanvelDoc sjisFont;
    SetGlyphCount(sjisFont, 300);
    // The same segments under a (3,2) record are looked up by the Shift-JIS code directly, so
    // 0x8540 reaches glyph 200 with no Unicode value needed.
    UseFormat4(sjisFont, Format4(segments), 3, 2);
    EXPECT_TRUE(sjisFont.HasGlyphForCode(0x8540, 0, kCodeTypeShiftJIS));

    // A temporary font kind reads the code differently for that call only.
    CKanvelDoc western;
    SetGlyphCount(western, 300);
    UseFormat4(western, Format4({{0x20AC, 0x20AC, uint16_t(5 - 0x20AC), {}}}));
    EXPECT_FALSE(western.HasGlyphForCode(0x80, 0, kCodeTypeShiftJIS));
    // With font kind 1 passed in, the byte 0x80 is read as the euro sign U+20AC, the one code
    // mapped here. The check below makes sure that the document's own kind is still 0 afterwards.
    EXPECT_TRUE(western.HasGlyphForCode(0x80, 0, kCodeTypeShiftJIS, 1));
    EXPECT_EQ(western.m_nFontKind, 0);
}

TEST(CharLookup, OutlinesFollowLoca)
{
    CKanvelDoc doc;
    SetGlyphCount(doc, 4);
    // Glyph g's data runs from offsets[g] to offsets[g + 1], so four glyphs need five entries.
    // Glyph 1 runs from 10 to 10 and is empty.
    doc.m_loca.offsets = {0, 10, 10, 30, 40};   // glyph 1 has no data
    // The delta sends 0x41 to glyph 0, so 0x42 is the empty glyph 1 and 0x43 is glyph 2.
    UseFormat4(doc, Format4({{0x41, 0x44, uint16_t(0 - 0x41), {}}}));
    EXPECT_TRUE(doc.GlyphHasOutline(0));
    EXPECT_FALSE(doc.GlyphHasOutline(1));
    EXPECT_TRUE(doc.GlyphHasOutline(3));
    EXPECT_FALSE(doc.GlyphHasOutline(4));
    EXPECT_FALSE(doc.GlyphHasOutline(kNoGlyph));
    EXPECT_TRUE(doc.HasOutlineForCode(0x43, 0, kCodeTypeUnicode, false));
    EXPECT_FALSE(doc.HasOutlineForCode(0x42, 0, kCodeTypeUnicode, false));
    EXPECT_FALSE(doc.HasOutlineForCode(0x43, 0, kCodeTypeUnicode, true));   // no vertical substitute
    // Glyph 2 now has glyph 3 as its vertical form, and glyph 3 has data from 30 to 40. The
    // vertical query judges the substitute's outline.
    UseGsubVerticals(doc, {{2, 3}});
    EXPECT_TRUE(doc.HasOutlineForCode(0x43, 0, kCodeTypeUnicode, true));
    // Entries 0 to 2 remain. Glyph 2 still has a start but no entry 3 for its end, so it must
    // count as having no outline, without a read past the array.
    doc.m_loca.offsets.resize(3);   // a loca shorter than numGlyphs + 1
    EXPECT_FALSE(doc.GlyphHasOutline(2));
}

TEST(CharLookup, EudcStyleOS2HeaderAndEmptySymbolCmap)
{
    struct Os2Case {
        uint32_t range1;
        uint32_t range2;
        uint16_t first;
        uint16_t last;
        bool eudc;
    };
    // The first two rows show the two accepted code ranges, and last code 32 in place of 31
    // already fails. The last two show that one extra bit in either code page word fails as well.
    const Os2Case os2Cases[] = {
        {0x00020000, 0, 0xE000, 0xE000, true},
        {0x00020000, 0, 0, 31, true},
        {0x00020000, 0, 0, 32, false},
        {0x00020001, 0, 0xE000, 0xE000, false},
        {0x00020000, 1, 0xE000, 0xE000, false},
    };
    for (const Os2Case& c : os2Cases) {
        CKanvelDoc doc;
        doc.m_os2.ulCodePageRange1 = c.range1;
        doc.m_os2.ulCodePageRange2 = c.range2;
        doc.m_os2.usFirstCharIndex = c.first;
        doc.m_os2.usLastCharIndex = c.last;
        EXPECT_EQ(doc.HasEUDCStyleOS2Header(), c.eudc) << std::hex << c.range1 << ' ' << c.first << ' ' << c.last;
    }

    CKanvelDoc symbol;
    SetGlyphCount(symbol, 300);
    // Delta 0 makes each code its own glyph number, up to 255 of the 300 glyphs, so the cmap does
    // map codes even though it counts as empty for symbols.
    UseFormat4(symbol, Format4({{0x20, 0xFF, 0, {}}}), 3, 0);   // codes as they are: the symbol area is empty
    EXPECT_TRUE(symbol.IsSymbolCmapEmpty());
    CKanvelDoc mapped;
    SetGlyphCount(mapped, 300);
    // A single mapped code, U+F0FF to glyph 5, is enough for the symbol area not to be empty.
    UseFormat4(mapped, Format4({{0xF0FF, 0xF0FF, uint16_t(5 - 0xF0FF), {}}}), 3, 0);
    EXPECT_FALSE(mapped.IsSymbolCmapEmpty());
    CKanvelDoc unicode;
    EXPECT_FALSE(unicode.IsSymbolCmapEmpty());   // no (3,0) record
}

TEST(CharLookup, LinkedEudcEditingNeedsEudcModeAndATypeface)
{
    CKanvelDoc doc;
    EXPECT_FALSE(doc.IsLinkedEUDCEditing());
    {
        // The document is not handed the frame; its answer changes because a frame exists. The
        // braces end each frame's life before the next one is made, so settings do not carry over.
        FakeDocumentFrame frame(FakeDocumentFrame::kFrame);
        frame.m_eudcMode = true;
        frame.m_linkedDisplayName = QStringLiteral("ＭＳ 明朝");
        EXPECT_TRUE(doc.IsLinkedEUDCEditing());
    }
    {
        FakeDocumentFrame frame(FakeDocumentFrame::kFrame);
        frame.m_eudcMode = true;
        // EUDC mode is on but no typeface name was set, so the mode by itself is not enough.
        EXPECT_FALSE(doc.IsLinkedEUDCEditing());
    }
    FakeDocumentFrame frame(FakeDocumentFrame::kFrame);
    frame.m_linkedDisplayName = QStringLiteral("ＭＳ 明朝");
    // The opposite half: a typeface name is set, but the frame was not put into EUDC mode.
    EXPECT_FALSE(doc.IsLinkedEUDCEditing());
}
