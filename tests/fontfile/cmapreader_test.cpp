// The cmap reader: which subtable of each format is kept, the glyph-id length rule
// of format 4, formats 0, 2, 12 and 14, and the format-12 lookup.

#include "testfontbuilder.h"

#include "document/kanveldoc.h"
#include "fontfile/fontmessages.h"

#include <gtest/gtest.h>

using namespace testfont;

namespace {

sfnt_cmap ReadCmap(const Bytes& cmap)
{
    sfnt_cmap t;
    t.Read(BinaryReader(std::span<const uint8_t>(cmap), QStringLiteral("cmap")));
    return t;
}

Bytes Format12(const std::vector<sfnt_cmap_Format12_Group>& groups)
{
    BinaryWriter w;
    w.u16(12);
    w.u16(0);
    w.u32(uint32_t(16 + 12 * groups.size()));
    w.u32(0);
    w.u32(uint32_t(groups.size()));
    for (const auto& g : groups) {
        w.u32(g.startCharCode);
        w.u32(g.endCharCode);
        w.u32(g.startGlyphID);
    }
    return w.release();
}

Bytes Format0(uint8_t glyphOfA)
{
    BinaryWriter w;
    w.u16(0);
    w.u16(262);
    w.u16(0);
    for (int c = 0; c < 256; ++c)
        w.u8(c == 'A' ? glyphOfA : 0);
    return w.release();
}

Bytes Format6()
{
    BinaryWriter w;
    w.u16(6);
    w.u16(12);
    w.u16(0);
    w.u16(0x41);
    w.u16(1);
    w.u16(9);
    return w.release();
}

// Format 4 with one segment resolved through glyphIdArray (codes first.. to the
// glyph ids given) and the closing segment; the length field as given.
Bytes Format4WithGlyphIds(uint16_t first, const std::vector<uint16_t>& glyphIds, uint16_t lengthField)
{
    BinaryWriter w;
    w.u16(4);
    w.u16(lengthField);
    w.u16(0);
    w.u16(4);
    w.u16(4);
    w.u16(1);
    w.u16(0);
    w.u16(uint16_t(first + glyphIds.size() - 1));
    w.u16(0xFFFF);
    w.u16(0);
    w.u16(first);
    w.u16(0xFFFF);
    w.u16(0);
    w.u16(1);
    w.u16(4);   // idRangeOffset[0]: from itself past idRangeOffset[1] to glyphIdArray
    w.u16(0);
    for (uint16_t g : glyphIds)
        w.u16(g);
    return w.release();
}

} // namespace

TEST(CmapReader, Format4KeepRule)
{
    // Each subtable maps U+0041 to a glyph that tells which record it came from.
    auto sub = [](uint16_t platform, uint16_t encoding, uint16_t tellTale) {
        return Subtable{platform, encoding, CmapFormat4(0x41, 1, tellTale)};
    };
    struct Case {
        const char* what;
        std::vector<Subtable> records;
        int kept;
    };
    const Case cases[] = {
        {"(0,3) then (3,1)", {sub(0, 3, 10), sub(3, 1, 11)}, 1},
        {"(3,1) then (3,0): the (3,1) one stays", {sub(3, 1, 10), sub(3, 0, 11)}, 0},
        {"(3,0) then (0,3): the Windows one stays", {sub(3, 0, 10), sub(0, 3, 11)}, 0},
        {"(1,0) then (0,3): any later one replaces another platform", {sub(1, 0, 10), sub(0, 3, 11)}, 1},
        {"(3,0) then (3,1)", {sub(3, 0, 10), sub(3, 1, 11)}, 1},
        {"(3,1) twice: the last wins", {sub(3, 1, 10), sub(3, 1, 11)}, 1},
        {"(3,0) then (3,2): platform 3 replaces a non-(3,1)", {sub(3, 0, 10), sub(3, 2, 11)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sfnt_cmap t = ReadCmap(Cmap(c.records));
        ASSERT_TRUE(t.hasFormat4);
        EXPECT_EQ(t.format4Record, c.kept);
        EXPECT_EQ(t.format4.idDelta[0], uint16_t(10 + c.kept - 0x41));
    }

    // Records (0,3), (3,1) and (3,10): the (3,1) format-4 subtable and the format-12 one.
    const sfnt_cmap t = ReadCmap(Cmap({sub(0, 3, 10), sub(3, 1, 11), {3, 10, Format12({{0x41, 0x41, 12}})}}));
    EXPECT_EQ(t.format4Record, 1);
    EXPECT_TRUE(t.hasFormat12);
    EXPECT_EQ(t.format12Record, 2);
    EXPECT_FALSE(t.hasFormat14);
    EXPECT_EQ(t.format14Record, -1);
}

TEST(CmapReader, Format4GlyphIdsReachTheNextSubtable)
{
    const std::vector<uint16_t> ids = {7, 8, 9, 10};
    const Bytes full = Format4WithGlyphIds(0x30, ids, 0);
    const uint16_t trueLength = uint16_t(full.size());

    // The length field counts no glyph ids; a format-0 subtable follows.
    Bytes under = full;
    PutU16(under, 2, 16 + 4 * 4);
    sfnt_cmap t = ReadCmap(Cmap({{3, 1, under}, {1, 0, Format0(3)}}));
    ASSERT_TRUE(t.hasFormat4);
    EXPECT_EQ(t.format4.idRangeOffsetAndGlyphIdArray, (std::vector<uint16_t>{4, 0, 7, 8, 9, 10}));
    EXPECT_TRUE(t.hasFormat0);
    EXPECT_EQ(t.format0.glyphIdArray['A'], 3);

    // A correct length and nothing after it: the same ids.
    t = ReadCmap(Cmap({{3, 1, Format4WithGlyphIds(0x30, ids, trueLength)}}));
    EXPECT_EQ(t.format4.idRangeOffsetAndGlyphIdArray.size(), 6u);

    // A length field shorter than the fixed part, and the next subtable right behind
    // the segment arrays: both amounts come out negative, so no glyph ids at all.
    Bytes cut(full.begin(), full.begin() + 32);
    PutU16(cut, 2, 10);
    t = ReadCmap(Cmap({{3, 1, cut}, {1, 0, Format0(3)}}));
    EXPECT_EQ(t.format4.idRangeOffsetAndGlyphIdArray, (std::vector<uint16_t>{4, 0}));

    // A length field claiming more than cmap holds stops at the end of cmap.
    Bytes over = full;
    PutU16(over, 2, 0xFFF0);
    t = ReadCmap(Cmap({{3, 1, over}}));
    EXPECT_EQ(t.format4.idRangeOffsetAndGlyphIdArray.size(), 6u);
}

TEST(CmapReader, OnlyTheFirstTenRecordsAreRead)
{
    std::vector<Subtable> records;
    for (int i = 0; i < 10; ++i)
        records.push_back({1, uint16_t(i), Format0(uint8_t(i))});
    records.push_back({3, 10, Format12({{0x41, 0x41, 5}})});
    records.push_back({3, 1, CmapFormat4(0x41, 1, 6)});
    const sfnt_cmap t = ReadCmap(Cmap(records));
    EXPECT_EQ(t.numTables, 10);
    EXPECT_EQ(t.encodingRecords.size(), 10u);
    EXPECT_FALSE(t.hasFormat12);
    EXPECT_FALSE(t.hasFormat4);
    EXPECT_EQ(t.format0Record, 9);   // a later format-0 subtable replaces an earlier one
    EXPECT_EQ(t.format0.glyphIdArray['A'], 9);
}

TEST(CmapReader, OtherFormatsAreSkippedAndSharedSubtablesReadPerRecord)
{
    const sfnt_cmap t = ReadCmap(Cmap({{1, 0, Format6()},
                                       {0, 4, Format12({{0x10000, 0x10010, 3}})},
                                       {3, 10, {}}}));   // shares the format-12 subtable
    EXPECT_TRUE(t.hasFormat12);
    EXPECT_EQ(t.format12Record, 2);
    EXPECT_FALSE(t.hasFormat0);
    EXPECT_FALSE(t.hasFormat4);
    EXPECT_EQ(t.encodingRecords[2].offset, t.encodingRecords[1].offset);
}

TEST(CmapReader, Format2KeepsSubheadersAndTheWholeSubtable)
{
    BinaryWriter w;
    w.u16(2);
    const auto length = w.reserveU16();
    w.u16(0);
    for (int hb = 0; hb < 256; ++hb)
        w.u16(hb == 0x81 ? 8 : 0);   // 0x81 uses subheader 1; the rest subheader 0
    // Subheader 0: single bytes 0x41..0x42; subheader 1: 0x81 0x40..0x41.
    w.u16(0x41);
    w.u16(2);
    w.u16(0);
    w.u16(10);   // from this field past subheader 1 (8 bytes) to the ids
    w.u16(0x40);
    w.u16(2);
    w.u16(0);
    w.u16(6);
    w.u16(3);
    w.u16(4);
    w.u16(20);
    w.u16(21);
    w.patch(length, uint16_t(w.size()));
    const Bytes sub = w.release();

    const sfnt_cmap t = ReadCmap(Cmap({{3, 2, sub}}));
    ASSERT_TRUE(t.hasFormat2);
    EXPECT_EQ(t.format2.subHeaderKeys[0x81], 8);
    ASSERT_EQ(t.format2.subHeaders.size(), 2u);
    EXPECT_EQ(t.format2.subHeaders[1].firstCode, 0x40);
    EXPECT_EQ(t.format2.subHeaders[1].idRangeOffset, 6);
    EXPECT_EQ(t.format2.words.size(), sub.size() / 2);
    EXPECT_EQ(t.format2.words.back(), 21);
}

TEST(CmapReader, Format14ReadsBothKindsOfSequence)
{
    BinaryWriter w;
    w.u16(14);
    const auto length = w.reserveU32();
    w.u32(2);
    // Record 0: both offsets 0. Record 1: a default range and a mapping.
    w.u24(0xFE00);
    w.u32(0);
    w.u32(0);
    w.u24(0xE0100);
    const auto defaultOffset = w.reserveU32();
    const auto mappingOffset = w.reserveU32();
    w.patch(defaultOffset, uint32_t(w.size()));
    w.u32(1);
    w.u24(0x4E00);
    w.u8(2);
    w.patch(mappingOffset, uint32_t(w.size()));
    w.u32(1);
    w.u24(0x20B9F);
    w.u16(77);
    w.patch(length, uint32_t(w.size()));
    const Bytes sub = w.release();

    const sfnt_cmap t = ReadCmap(Cmap({{0, 5, sub}}));
    ASSERT_TRUE(t.hasFormat14);
    ASSERT_EQ(t.format14.records.size(), 2u);
    EXPECT_EQ(t.format14.records[0].varSelector, 0xFE00u);
    EXPECT_TRUE(t.format14.records[0].defaultUVS.empty());
    EXPECT_TRUE(t.format14.records[0].nonDefaultUVS.empty());
    const sfnt_cmap_Format14_VarSelectorRecords& r = t.format14.records[1];
    EXPECT_EQ(r.varSelector, 0xE0100u);
    ASSERT_EQ(r.defaultUVS.size(), 1u);
    EXPECT_EQ(r.defaultUVS[0].startUnicodeValue, 0x4E00u);
    EXPECT_EQ(r.defaultUVS[0].additionalCount, 2);
    ASSERT_EQ(r.nonDefaultUVS.size(), 1u);
    EXPECT_EQ(r.nonDefaultUVS[0].unicodeValue, 0x20B9Fu);
    EXPECT_EQ(r.nonDefaultUVS[0].glyphID, 77);

    // Copies are deep.
    sfnt_cmap_Format14_VarSelectorRecords copy;
    copy = r;
    EXPECT_EQ(copy.nonDefaultUVS[0].glyphID, 77);

    // Many selectors sharing one long mapping list are refused, not read each time.
    {
        BinaryWriter s;
        s.u16(14);
        s.u32(0);
        const uint32_t selectors = 2000;
        s.u32(selectors);
        const uint32_t listAt = 10 + 11 * selectors;
        for (uint32_t i = 0; i < selectors; ++i) {
            s.u24(0xE0100 + i);
            s.u32(0);
            s.u32(listAt);
        }
        s.u32(3000);
        for (uint32_t i = 0; i < 3000; ++i) {
            s.u24(0x4E00 + i);
            s.u16(uint16_t(i));
        }
        EXPECT_THROW(ReadCmap(Cmap({{0, 5, s.release()}})), FontFormatError);
    }

    // Counts that the subtable cannot hold are refused.
    for (size_t field : {size_t(6), size_t(25), size_t(34)}) {
        Bytes broken = sub;
        PutU32(broken, field, 0x10000000);
        EXPECT_THROW(ReadCmap(Cmap({{0, 5, broken}})), FontFormatError) << field;
    }
}

TEST(CmapReader, Format12Lookup)
{
    struct Case {
        const char* what;
        std::vector<sfnt_cmap_Format12_Group> groups;
        uint32_t code;
        uint16_t glyph;
    };
    const Case cases[] = {
        {"first code of a range above the BMP", {{0x20000, 0x2000F, 500}}, 0x20000, 500},
        {"inside it", {{0x20000, 0x2000F, 500}}, 0x2000F, 515},
        {"one past it", {{0x20000, 0x2000F, 500}}, 0x20010, 0xFFFF},
        {"below it", {{0x20000, 0x2000F, 500}}, 0x1FFFF, 0xFFFF},
        {"no groups", {}, 0x41, 0xFFFF},
        {"inside the group before the one found",
         {{0x20, 0x7E, 1}, {0x3000, 0x30FF, 100}, {0x4E00, 0x9FFF, 400}}, 0x3041, 165},
        {"first group", {{0x20, 0x7E, 1}, {0x3000, 0x30FF, 100}, {0x4E00, 0x9FFF, 400}}, 0x20, 1},
        {"last group", {{0x20, 0x7E, 1}, {0x3000, 0x30FF, 100}, {0x4E00, 0x9FFF, 400}}, 0x9FFF, 0x538F},
        {"between groups", {{0x20, 0x7E, 1}, {0x3000, 0x30FF, 100}, {0x4E00, 0x9FFF, 400}}, 0x4000, 0xFFFF},
        {"a glyph of 0xFFFF in 16 bits is none", {{0x100, 0x1FF, 0xFFF0}}, 0x10F, 0xFFFF},
        {"glyph ids keep their low 16 bits", {{0x100, 0x1FF, 0xFFF0}}, 0x110, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sfnt_cmap t = ReadCmap(Cmap({{3, 10, Format12(c.groups)}}));
        ASSERT_TRUE(t.hasFormat12);
        EXPECT_EQ(t.format12.numGroups, c.groups.size());
        EXPECT_EQ(t.format12.Lookup(c.code), c.glyph);
    }

    // The document-level lookup goes through the document's kept groups.
    CKanvelDoc doc;
    EXPECT_EQ(LookupCmapFormat12Glyph(doc, 0x41), 0xFFFF);
    doc.m_cmap = ReadCmap(Cmap({{3, 10, Format12({{0x41, 0x5A, 3}})}}));
    EXPECT_EQ(LookupCmapFormat12Glyph(doc, 0x42), 4);

    // Group counts beyond the table are refused before anything is allocated.
    Bytes huge = Format12({{1, 2, 3}});
    PutU32(huge, 12, 0xFFFFFFFF);
    EXPECT_THROW(ReadCmap(Cmap({{3, 10, huge}})), FontFormatError);
}
