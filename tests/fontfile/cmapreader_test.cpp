// The cmap reader: which subtable of each format is kept, the glyph-id length rule
// of format 4, formats 0, 2, 12 and 14; and each format's own lookup and walk over
// the parsed subtable.

#include "testfontbuilder.h"

#include "fontfile/cmaptable.h"
#include "platform/exceptions.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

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

// Format 2 with single bytes 0x41..0x42 through subheader 0 (glyphs 3, 4) and lead
// byte 0x81 with trail bytes 0x40..0x41 through subheader 1 (glyphs 20, 21).
// subheader1RangeOffset replaces subheader 1's idRangeOffset (6: its run).
Bytes Format2(uint16_t subheader1RangeOffset = 6)
{
    BinaryWriter w;
    w.u16(2);
    const auto length = w.reserveU16();
    w.u16(0);
    for (int hb = 0; hb < 256; ++hb)
        w.u16(hb == 0x81 ? 8 : 0);   // 0x81 uses subheader 1; the rest subheader 0
    w.u16(0x41);
    w.u16(2);
    w.u16(0);
    w.u16(10);   // from this field past subheader 1 (8 bytes) to the ids
    w.u16(0x40);
    w.u16(2);
    w.u16(0);
    w.u16(subheader1RangeOffset);
    w.u16(3);
    w.u16(4);
    w.u16(20);
    w.u16(21);
    w.patch(length, uint16_t(w.size()));
    return w.release();
}

// Format 14 with two selector records: U+FE00 with no lists, U+E0100 with the
// default range U+4E00..U+4E02 and the mapping U+20B9F -> glyph 77.
Bytes Format14()
{
    BinaryWriter w;
    w.u16(14);
    const auto length = w.reserveU32();
    w.u32(2);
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
    const Bytes sub = Format2();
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
    const Bytes sub = Format14();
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


    // Group counts beyond the table are refused before anything is allocated.
    Bytes huge = Format12({{1, 2, 3}});
    PutU32(huge, 12, 0xFFFFFFFF);
    EXPECT_THROW(ReadCmap(Cmap({{3, 10, huge}})), FontFormatError);
}

// ---------------------------------------------------------------------------
// Each format's lookup and walk over the parsed subtable

namespace {

// One format-4 segment: start..end mapped by delta, or through glyph ids (one per
// code, added to delta) when glyphs is not empty.
struct Segment {
    uint16_t start;
    uint16_t end;
    uint16_t delta = 0;
    std::vector<uint16_t> glyphs;
};

// The parsed format-4 subtable of the segments, followed by the closing 0xFFFF
// segment when close is set.
sfnt_cmap_Format4 ParsedFormat4(const std::vector<Segment>& segments, bool close = true)
{
    std::vector<Segment> all = segments;
    if (close)
        all.push_back({0xFFFF, 0xFFFF, 1, {}});
    const size_t segCount = all.size();
    BinaryWriter w;
    w.u16(4);
    const auto length = w.reserveU16();
    w.u16(0);
    w.u16(uint16_t(2 * segCount));
    for (int hint = 0; hint < 3; ++hint)
        w.u16(0);   // search hints: the lookup does not use them
    for (const Segment& s : all)
        w.u16(s.end);
    w.u16(0);
    for (const Segment& s : all)
        w.u16(s.start);
    for (const Segment& s : all)
        w.u16(s.delta);
    size_t idsBefore = 0;
    for (size_t i = 0; i < segCount; ++i) {
        w.u16(all[i].glyphs.empty() ? 0 : uint16_t(2 * (segCount - i + idsBefore)));
        idsBefore += all[i].glyphs.size();
    }
    for (const Segment& s : all) {
        for (uint16_t g : s.glyphs)
            w.u16(g);
    }
    w.patch(length, uint16_t(w.size()));
    const Bytes bytes = w.release();
    return sfnt_cmap_Format4::Parse(BinaryReader(bytes), uint16_t(bytes.size()));
}

std::vector<std::pair<uint32_t, uint16_t>> WalkOf(const auto& table)
{
    std::vector<std::pair<uint32_t, uint16_t>> walked;
    table.ForEachMapping([&](uint32_t code, uint16_t glyph) { walked.emplace_back(code, glyph); });
    return walked;
}

constexpr uint16_t kNone = 0xFFFF;

} // namespace

TEST(CmapFormat12, WalkInFileOrderListsEachCodeOnceForItsFirstGroup)
{
    using Walk = std::vector<std::pair<uint32_t, uint16_t>>;
    struct Case {
        const char* what;
        std::vector<sfnt_cmap_Format12_Group> groups;
        Walk walk;
    };
    const Case cases[] = {
        {"unsorted groups keep the file's order", {{0x4E00, 0x4E01, 7}, {0x3042, 0x3042, 7}},
         {{0x4E00, 7}, {0x4E01, 8}, {0x3042, 7}}},
        {"a code listed again stays with the first group", {{0x42, 0x43, 5}, {0x41, 0x44, 20}},
         {{0x42, 5}, {0x43, 6}, {0x41, 20}, {0x44, 23}}},
        {"a group over two earlier runs adds the codes between and beside them",
         {{0x42, 0x42, 1}, {0x45, 0x45, 2}, {0x41, 0x46, 10}, {0x40, 0x47, 30}},
         {{0x42, 1}, {0x45, 2}, {0x41, 10}, {0x43, 12}, {0x44, 13}, {0x46, 15}, {0x40, 30}, {0x47, 37}}},
        {"runs that only touch", {{0x41, 0x41, 1}, {0x42, 0x42, 2}, {0x41, 0x43, 9}}, {{0x41, 1}, {0x42, 2}, {0x43, 11}}},
        {"an inverted group is skipped", {{0x50, 0x40, 1}, {0x41, 0x41, 3}}, {{0x41, 3}}},
        {"clipped to the Unicode range", {{0x10FFFE, 0xFFFFFFFF, 1}, {0x110000, 0x110001, 5}}, {{0x10FFFE, 1}, {0x10FFFF, 2}}},
        {"glyph ids keep their low 16 bits", {{0x100, 0x101, 0x1FFFF}}, {{0x100, 0xFFFF}, {0x101, 0}}},
        {"sorted groups that touch, with skipped ones between",
         {{0x41, 0x42, 1}, {0x50, 0x40, 9}, {0x43, 0x43, 5}, {0x110000, 0x110001, 7}, {0x44, 0x44, 8}},
         {{0x41, 1}, {0x42, 2}, {0x43, 5}, {0x44, 8}}},
        {"sorted by their starts but overlapping", {{0x41, 0x43, 1}, {0x42, 0x45, 10}, {0x45, 0x46, 20}},
         {{0x41, 1}, {0x42, 2}, {0x43, 3}, {0x44, 12}, {0x45, 13}, {0x46, 21}}},
        {"a group clipped to the Unicode range, then one behind it",
         {{0x10FFFF, 0x110005, 1}, {0x10FFFF, 0x10FFFF, 4}}, {{0x10FFFF, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sfnt_cmap t = ReadCmap(Cmap({{3, 10, Format12(c.groups)}}));
        ASSERT_TRUE(t.hasFormat12);
        Walk walked;
        t.format12.ForEachMappingInFileOrder([&](uint32_t code, uint16_t glyph) { walked.emplace_back(code, glyph); });
        EXPECT_EQ(walked, c.walk);
    }
}

TEST(CmapFormat4, LookupBySegmentDeltaOrGlyphIds)
{
    const sfnt_cmap_Format4 t = ParsedFormat4({{0x41, 0x45, uint16_t(1 - 0x41), {}},
                                               {0x0410, 0x0410, 0xFBF4, {}},   // 0x0410 + 0xFBF4 wraps to 4
                                               {0x3042, 0x3044, 0, {6, 0, 7}},
                                               {0x4E00, 0x4E01, 2, {10, 0xFFFE}}});
    const std::pair<uint32_t, uint16_t> cases[] = {
        {0x41, 1},      {0x45, 5},      {0x40, kNone},   {0x46, kNone},   {0x0410, 4},
        {0x3042, 6},    {0x3043, kNone} /* glyph id 0 */, {0x3044, 7},
        {0x4E00, 12} /* delta added to the glyph id */,   {0x4E01, 0} /* modulo 65536 */,
        {0xFFFF, kNone} /* the closing segment maps nothing */, {0x13042, kNone} /* never its low 16 bits */,
    };
    for (const auto& [code, glyph] : cases) {
        EXPECT_EQ(t.Lookup(code), glyph) << std::hex << code;
        EXPECT_EQ(t.Lookup(code, true), glyph) << std::hex << code;   // one by one: the same on sorted segments
    }
    EXPECT_FALSE(t.HasInnerEndCode());

    // The walk visits every code of the segments once, with the lookup's glyph.
    const auto walked = WalkOf(t);
    ASSERT_EQ(walked.size(), 5u + 1 + 3 + 2);
    for (const auto& [code, glyph] : walked)
        EXPECT_EQ(glyph, t.Lookup(code)) << std::hex << code;
    EXPECT_EQ(walked.front(), std::make_pair(0x41u, uint16_t(1)));
    EXPECT_EQ(walked.back(), std::make_pair(0x4E01u, uint16_t(0)));
}

TEST(CmapFormat4, InnerEndCodeStopsTheSearch)
{
    // 'A'..'C', an early 0xFFFF segment, then leftovers the lookup must not reach.
    const sfnt_cmap_Format4 t = ParsedFormat4(
        {{0x41, 0x43, uint16_t(1 - 0x41), {}}, {0xFFFF, 0xFFFF, 1, {}}, {0x61, 0x63, uint16_t(10 - 0x61), {}}}, false);
    EXPECT_TRUE(t.HasInnerEndCode());
    EXPECT_EQ(t.Lookup(0x42, true), 2);
    EXPECT_EQ(t.Lookup(0x62, true), kNone);
    EXPECT_EQ(WalkOf(t).size(), 3u + 3);   // the walk goes on past it (see WalkCoversEverySegment)

    // 0xFFFF end codes only at the end are no inner end code.
    EXPECT_FALSE(ParsedFormat4({{0x41, 0x43, 0, {}}, {0xFFFF, 0xFFFF, 1, {}}}).HasInnerEndCode());
    EXPECT_FALSE(ParsedFormat4({{0x41, 0x43, 0, {}}}, false).HasInnerEndCode());
}

TEST(CmapFormat4, WalkCoversEverySegmentButCode0xFFFF)
{
    using Walk = std::vector<std::pair<uint32_t, uint16_t>>;
    struct Case {
        const char* what;
        std::vector<Segment> segments;
        bool close;
        Walk walked;
    };
    const Case cases[] = {
        {"closing segment alone gives nothing", {{0x41, 0x42, uint16_t(1 - 0x41), {}}}, true, {{0x41, 1}, {0x42, 2}}},
        {"segments after an early 0xFFFF end code",
         {{0x41, 0x41, uint16_t(1 - 0x41), {}}, {0xFFFF, 0xFFFF, 1, {}}, {0x61, 0x62, uint16_t(10 - 0x61), {}}},
         false,
         {{0x41, 1}, {0x61, 10}, {0x62, 11}}},
        {"the codes below 0xFFFF of a segment ending there",
         {{0x41, 0x41, uint16_t(1 - 0x41), {}}, {0xFFFD, 0xFFFF, uint16_t(5 - 0xFFFD), {}}},
         false,
         {{0x41, 1}, {0xFFFD, 5}, {0xFFFE, 6}}},
        {"a code in two overlapping segments, once for each",
         {{0x41, 0x43, uint16_t(1 - 0x41), {}}, {0x43, 0x44, uint16_t(20 - 0x43), {}}},
         true,
         {{0x41, 1}, {0x42, 2}, {0x43, 3}, {0x43, 20}, {0x44, 21}}},
        {"glyph id 0 is visited as no glyph", {{0x3042, 0x3043, 0, {6, 0}}}, true, {{0x3042, 6}, {0x3043, kNone}}},
        {"an inverted segment holds no code",
         {{0x50, 0x4F, 0, {}}, {0x60, 0x60, uint16_t(2 - 0x60), {}}},
         true,
         {{0x60, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WalkOf(ParsedFormat4(c.segments, c.close)), c.walked);
    }
}

TEST(CmapFormat4, DamagedPositionsGiveNoGlyph)
{
    // Each case breaks one thing the lookup computes a position from; every code is
    // looked up and walked (the sanitizer build catches a read outside the arrays).
    struct Case {
        const char* what;
        sfnt_cmap_Format4 table;
    };
    std::vector<Case> cases;
    cases.push_back({"run shorter than the segment", ParsedFormat4({{0x41, 0x5A, 0, {1, 2, 3}}})});
    cases.push_back({"idRangeOffset past the array", cases.back().table});
    cases.back().table.idRangeOffsetAndGlyphIdArray[0] = 0xFFFE;
    cases.push_back({"segment count larger than the arrays", ParsedFormat4({{0x41, 0x5A, 0, {}}})});
    cases.back().table.segCountX2 = 400;
    cases.push_back({"no segment arrays", cases.back().table});
    cases.back().table.endCode.clear();
    cases.back().table.startCode.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint32_t code = 0; code <= 0xFFFF; ++code) {
            for (bool inner : {false, true}) {
                const uint16_t g = c.table.Lookup(code, inner);
                ASSERT_TRUE(g == kNone || g <= 0x5A) << std::hex << code;
            }
        }
        for (const auto& [code, glyph] : WalkOf(c.table))
            EXPECT_EQ(glyph, c.table.Lookup(code)) << std::hex << code;
    }
    // The run that is too short still maps the codes it holds.
    EXPECT_EQ(cases[0].table.Lookup(0x43), 3);
    EXPECT_EQ(cases[0].table.Lookup(0x44), kNone);
    EXPECT_EQ(cases[1].table.Lookup(0x41), kNone);
}

TEST(CmapFormat2, LookupAndWalkThroughSubheaders)
{
    const Bytes bytes = Format2();
    const sfnt_cmap_Format2 t = sfnt_cmap_Format2::Parse(BinaryReader(bytes));
    const std::pair<uint32_t, uint16_t> cases[] = {
        {0x41, 3},          {0x42, 4},          {0x40, kNone},     {0x43, kNone},
        {0x8140, 20},       {0x8141, 21},       {0x813F, kNone},   {0x8142, kNone},
        {0x8240, kNone} /* a lead byte of subheader 0: one-byte codes only */,
        {0x18140, kNone} /* above 16 bits */,
    };
    for (const auto& [code, glyph] : cases)
        EXPECT_EQ(t.Lookup(code), glyph) << std::hex << code;
    EXPECT_EQ(WalkOf(t), (std::vector<std::pair<uint32_t, uint16_t>>{{0x41, 3}, {0x42, 4}, {0x8140, 20}, {0x8141, 21}}));

    // A run whose idRangeOffset points past the subtable maps nothing.
    const Bytes damagedBytes = Format2(0x4000);
    const sfnt_cmap_Format2 damaged = sfnt_cmap_Format2::Parse(BinaryReader(damagedBytes));
    EXPECT_EQ(damaged.Lookup(0x8140), kNone);
    EXPECT_EQ(WalkOf(damaged),
              (std::vector<std::pair<uint32_t, uint16_t>>{{0x41, 3}, {0x42, 4}, {0x8140, kNone}, {0x8141, kNone}}));
}

TEST(CmapFormat14, LookupTellsDefaultFromMappedSequences)
{
    const Bytes bytes = Format14();
    const sfnt_cmap_Format14 t = sfnt_cmap_Format14::Parse(BinaryReader(bytes));
    using M = sfnt_cmap_Format14_Match;
    struct Case {
        uint32_t base;
        uint32_t selector;
        M::Kind kind;
        uint16_t glyph;
    };
    const Case cases[] = {
        {0x4E00, 0xE0100, M::Default, 0},     {0x4E02, 0xE0100, M::Default, 0},
        {0x4E03, 0xE0100, M::None, 0},        {0x20B9F, 0xE0100, M::NonDefault, 77},
        {0x4E00, 0xFE00, M::None, 0} /* a record without lists */,
        {0x4E00, 0xE0101, M::None, 0} /* no record */,
    };
    for (const Case& c : cases) {
        const M m = t.Lookup(c.base, c.selector);
        EXPECT_EQ(m.kind, c.kind) << std::hex << c.base << " " << c.selector;
        EXPECT_EQ(m.glyphID, c.glyph) << std::hex << c.base << " " << c.selector;
    }

    std::vector<std::tuple<uint32_t, uint32_t, M::Kind, uint16_t>> sequences;
    t.ForEachSequence([&](uint32_t base, uint32_t selector, const M& m) { sequences.emplace_back(base, selector, m.kind, m.glyphID); });
    EXPECT_EQ(sequences, (std::vector<std::tuple<uint32_t, uint32_t, M::Kind, uint16_t>>{
                             {0x4E00, 0xE0100, M::Default, 0},
                             {0x4E01, 0xE0100, M::Default, 0},
                             {0x4E02, 0xE0100, M::Default, 0},
                             {0x20B9F, 0xE0100, M::NonDefault, 77}}));
}
