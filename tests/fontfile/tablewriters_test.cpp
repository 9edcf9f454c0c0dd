// The table writers one by one: what each writes, that the readers get the same
// fields back, and the guards that keep a writer inside its table.

#include "testfontbuilder.h"

#include "document/kanveldoc.h"
#include "fontfile/woffrecords.h"
#include "platform/bytefile.h"

#include <gtest/gtest.h>

namespace {

using testfont::Bytes;
using testfont::Tag;

// Serializes one table into a fresh writer and hands over its buffer. It fits tables whose
// Serialize takes nothing but the writer; hmtx, vmtx and loca need counts or a format as well, so
// their tests call Serialize directly.
template <class Table>
Bytes Write(const Table& t)
{
    BinaryWriter out;
    t.Serialize(out);
    return out.release();
}

TEST(TableWriters, OS2LengthFollowsTheVersion)
{
    struct Case {
        uint16_t version;
        size_t size;
    };
    // Each version adds fields to the end of the one before: 78 bytes, plus 8 for the two code
    // page ranges in version 1, plus 10 for five 16-bit fields in version 2, plus 4 for the two
    // optical sizes in version 5. Versions 3 and 4 keep the length of version 2.
    for (const Case c : {Case{0, 78}, Case{1, 86}, Case{2, 96}, Case{3, 96}, Case{4, 96}, Case{5, 100}}) {
        SCOPED_TRACE(c.version);
        sfnt_OS2 t;
        t.version = c.version;
        t.usWeightClass = 700;
        t.panose[3] = 9;
        t.achVendID = {'K', 'V', 'L', ' '};
        t.usWinDescent = 222;
        // Fields that a version does not hold stay zero here. They are not written, so any other
        // value could not come back, and the comparisons with t below would fail for the older
        // versions.
        t.ulCodePageRange1 = c.version >= 1 ? 0x00020000 : 0;
        t.usMaxContext = c.version >= 2 ? 3 : 0;
        t.usUpperOpticalPointSize = c.version >= 5 ? 72 : 0;
        const Bytes b = Write(t);
        ASSERT_EQ(b.size(), c.size);
        EXPECT_EQ(t.SerializedSize(), c.size);
        // The byte comparison covers the whole table at once, but it would also pass if the writer
        // put zero in place of a field. The checks against t that follow rule that out for the
        // fields they name.
        EXPECT_EQ(Write(sfnt_OS2::Parse(BinaryReader(b))), b);
        const sfnt_OS2 back = sfnt_OS2::Parse(BinaryReader(b));
        EXPECT_EQ(back.usWinDescent, 222);
        EXPECT_EQ(back.ulCodePageRange1, t.ulCodePageRange1);
        EXPECT_EQ(back.usMaxContext, t.usMaxContext);
        EXPECT_EQ(back.usUpperOpticalPointSize, t.usUpperOpticalPointSize);
    }
}

TEST(TableWriters, FixedTablesReadBackFieldForField)
{
    // The input bytes come from the test builder, not from the writer under test, so an error
    // shared by Serialize and Parse cannot hide behind a matching round trip.
    const Bytes head = testfont::Head(1, 0x000C6666, 2048);
    EXPECT_EQ(Write(sfnt_head::Parse(BinaryReader(head))), head);
    const Bytes hhea = testfont::Hhea(17, 900, -100);
    EXPECT_EQ(Write(sfnt_hhea::Parse(BinaryReader(hhea))), hhea);
    EXPECT_EQ(Write(sfnt_vhea::Parse(BinaryReader(testfont::Vhea(3)))), testfont::Vhea(3));
    const Bytes maxp = testfont::Maxp(300);
    EXPECT_EQ(Write(sfnt_maxp::Parse(BinaryReader(maxp))), maxp);
    // A version 0.5 maxp has version and numGlyphs only.
    sfnt_maxp short05;
    short05.version = sfnt_maxp::kVersion05;
    short05.numGlyphs = 9;
    // Set on purpose although version 0.5 has no such field: the six expected bytes, 00 00 50 00
    // for the version and 00 09 for the glyph count, show that it is left out.
    short05.maxPoints = 40;
    EXPECT_EQ(Write(short05), (Bytes{0, 0, 0x50, 0, 0, 9}));
    sfnt_post post;
    // Version 3.0 carries no glyph names, so the table is just its 32-byte header.
    post.version = 0x00030000;
    post.underlinePosition = -96;
    post.underlineThickness = 48;
    const Bytes postBytes = Write(post);
    ASSERT_EQ(postBytes.size(), 32u);
    EXPECT_EQ(Write(sfnt_post::Parse(BinaryReader(postBytes))), postBytes);
}

TEST(TableWriters, LongMetricsWriteTrailingBearingsOnlyWhenFewerThanGlyphs)
{
    // Five metrics for five glyphs: each glyph has its own pair of advance and bearing, 20 bytes
    // in all, and no trailing bearings follow.
    const Bytes all = testfont::Hmtx(5, 5);
    const sfnt_hmtx full = sfnt_hmtx::Parse(BinaryReader(all), 5, 5);
    BinaryWriter out;
    full.Serialize(out, 5, 5);
    EXPECT_EQ(out.release(), all);

    // One pair for five glyphs: the last advance serves the remaining glyphs, which store only a
    // bearing. That leaves 5 - 1 = 4 bearings, and the table takes 4 + 4 * 2 = 12 bytes.
    const Bytes one = testfont::Hmtx(1, 5);
    const sfnt_hmtx shared = sfnt_hmtx::Parse(BinaryReader(one), 1, 5);
    ASSERT_EQ(shared.leftSideBearings.size(), 4u);
    BinaryWriter out2;
    shared.Serialize(out2, 1, 5);
    EXPECT_EQ(out2.release(), one);

    BinaryWriter out3;
    EXPECT_THROW(shared.Serialize(out3, 2, 5), InvalidArgumentException);   // only one pair held

    sfnt_vmtx v;
    // The vertical table has the same shape: two full pairs and one bearing for three glyphs, 2 *
    // 4 + 2 = 10 bytes. The advance 1000 appears as 03 E8.
    v.vMetrics = {{1000, 120}, {1000, 80}};
    v.topSideBearings = {7};
    BinaryWriter out4;
    v.Serialize(out4, 2, 3);
    const Bytes vb = out4.release();
    EXPECT_EQ(vb, (Bytes{0x03, 0xE8, 0, 120, 0x03, 0xE8, 0, 80, 0, 7}));
    const sfnt_vmtx vBack = sfnt_vmtx::Parse(BinaryReader(vb), 2, 3);
    EXPECT_EQ(vBack.topSideBearings, v.topSideBearings);
}

TEST(TableWriters, LocaWritesEitherFormatAndRefusesShortOverflow)
{
    sfnt_loca loca;
    // Three glyphs need four offsets, since the last one marks the end of the last glyph. The
    // values are held in two-byte units, so the short format writes them unchanged, and 0xFFFF is
    // the largest it can take.
    loca.offsets = {0, 0x10, 0x20, 0xFFFF};
    BinaryWriter shortOut;
    loca.Serialize(shortOut, false, 3);
    EXPECT_EQ(shortOut.release(), (Bytes{0, 0, 0, 0x10, 0, 0x20, 0xFF, 0xFF}));
    BinaryWriter longOut;
    loca.Serialize(longOut, true, 3);
    const Bytes longBytes = longOut.release();
    // Reading the long format must give the same held values as were written, so code that uses
    // the offsets need not know which format the font had.
    EXPECT_EQ(sfnt_loca::Parse(BinaryReader(longBytes), true, 3).offsets, loca.offsets);

    loca.offsets.back() = 0x10000;   // 128 KiB: beyond 16-bit half-offsets
    BinaryWriter overflow;
    EXPECT_THROW(loca.Serialize(overflow, false, 3), InvalidArgumentException);
    BinaryWriter tooFew;
    // Four glyphs would need five offsets and only four are held, so the writer must refuse
    // instead of writing a short table.
    EXPECT_THROW(loca.Serialize(tooFew, true, 4), InvalidArgumentException);
}

TEST(TableWriters, MortWritesHeaderAndPairs)
{
    sfnt_mort m;
    m.header32[0] = 0x00010000;
    m.header16 = 4;
    // The search header describes the pairs below it: units of 4 bytes, 2 of them, a search range
    // of 8, a selector of 1 because 4 * 2^1 = 8, and a range shift of 2 * 4 - 8 = 0.
    m.binSrchHeader = {4, 2, 8, 1, 0};
    m.pairs = {{10, 20}, {11, 21}};
    const Bytes b = Write(m);
    ASSERT_EQ(b.size(), 76u + 8);
    const sfnt_mort back = sfnt_mort::Parse(BinaryReader(b));
    EXPECT_EQ(back.header32, m.header32);
    EXPECT_EQ(back.binSrchHeader, m.binSrchHeader);
    ASSERT_EQ(back.pairs.size(), 2u);
    EXPECT_EQ(back.pairs[1].vertGlyph, 21);
    // The search header still announces two pairs while one is held. The writer checks the two
    // against each other, so code that changes the pairs must change the header too.
    m.pairs.pop_back();
    BinaryWriter out;
    EXPECT_THROW(m.Serialize(out), InvalidArgumentException);
}

TEST(TableWriters, HintingTablesRoundTrip)
{
    sfnt_cvt cvt;
    // 129 zeros followed by 1 to 127, which makes 256 values of two bytes each.
    for (int k = 0; k < 256; ++k)
        cvt.values.push_back(int16_t(k <= 128 ? 0 : k - 128));
    const Bytes cvtBytes = Write(cvt);
    ASSERT_EQ(cvtBytes.size(), 512u);
    EXPECT_EQ(sfnt_cvt::Parse(BinaryReader(cvtBytes)).values, cvt.values);

    // A font program is plain instruction bytes with no header or count, so what is written must
    // equal what is held.
    const sfnt_FontProgram prep{{0xB8, 0x01, 0xFF, 0x85, 0xB0, 0x01, 0x8D}};
    EXPECT_EQ(Write(prep), prep.bytes);

    sfnt_gasp gasp;
    gasp.numRanges = 2;
    // The last range ends at 0xFFFF, the value that closes the list by covering all larger sizes.
    gasp.ranges = {{8, 2}, {0xFFFF, 3}};
    const Bytes gaspBytes = Write(gasp);
    EXPECT_EQ(gaspBytes, (Bytes{0, 0, 0, 2, 0, 8, 0, 2, 0xFF, 0xFF, 0, 3}));
    EXPECT_EQ(sfnt_gasp::Parse(BinaryReader(gaspBytes)).ranges.size(), 2u);
    // The stored count now disagrees with the two ranges held, and the writer must throw.
    gasp.numRanges = 3;
    BinaryWriter out;
    EXPECT_THROW(gasp.Serialize(out), InvalidArgumentException);
}

TEST(TableWriters, NameStringsLandAtTheirOffsets)
{
    sfnt_name n;
    n.count = 3;
    // The strings start right behind the 6-byte header and three 12-byte records, at 42.
    n.stringOffset = 6 + 12 * 3;
    // Each record gives platform, encoding, language, name, length and offset. Offsets count from
    // the start of the string area: the shared string takes bytes 0 to 3, the third string 6 and
    // 7, and bytes 4 and 5 belong to none.
    n.nameRecords = {{3, 1, 1033, 1, 4, 0}, {3, 1, 1033, 2, 4, 0}, {3, 1, 1033, 4, 2, 6}};   // 1 and 2 share
    // The length is passed because the strings contain zero bytes, at which a QByteArray built
    // from the bare literal would end.
    n.strings = {QByteArray("\0A\0B", 4), QByteArray("\0A\0B", 4), QByteArray("\0C", 2)};
    const Bytes b = Write(n);
    ASSERT_EQ(b.size(), size_t(n.stringOffset) + 8);
    EXPECT_EQ(b[size_t(n.stringOffset) + 4], 0);   // the gap stays zero
    const sfnt_name back = sfnt_name::Parse(BinaryReader(b));
    EXPECT_EQ(back.strings, n.strings);
    EXPECT_EQ(back.nameRecords[2].offset, 6);

    // The three records reach up to byte 42, so strings placed at 20 would overwrite them.
    n.stringOffset = 20;   // inside the records
    BinaryWriter out;
    EXPECT_THROW(n.Serialize(out), InvalidArgumentException);
}

// A cmap with subtables of formats 4 (twice), 12, 14 and 6, and records sharing one.
Bytes MixedCmap()
{
    BinaryWriter f12;
    f12.u16(12);
    f12.u16(0);
    // A 16-byte header and one 12-byte group, which maps 0x20000 to 0x20005 to glyphs 7 to 12.
    f12.u32(16 + 12);
    f12.u32(0);
    f12.u32(1);
    f12.u32(0x20000);
    f12.u32(0x20005);
    f12.u32(7);
    BinaryWriter f14;
    f14.u16(14);
    // The 10-byte header and two 11-byte selector records end at 32. There the mapping list
    // starts, a count and one 5-byte entry, up to 41; the default ranges, a count and one 4-byte
    // entry, end at 49. The offsets 32 and 41 below follow from this and must change with it.
    f14.u32(10 + 11 * 2 + 4 + 4 + 4 + 5);
    f14.u32(2);
    f14.u24(0xFE00);   // mappings only
    f14.u32(0);
    f14.u32(32);
    f14.u24(0xE0100);  // a default range only
    f14.u32(41);
    f14.u32(0);
    f14.u32(1);
    f14.u24(0x4E00);
    f14.u16(3);
    f14.u32(1);
    f14.u24(0x4E01);
    // The count is of further characters: 0x4E01 and two more, up to 0x4E03.
    f14.u8(2);
    Bytes f6 = {0, 6, 0, 12, 0, 0, 0, 0x41, 0, 1, 0, 2};
    return testfont::Cmap({{0, 3, testfont::CmapFormat4(0x41, 3)},
                           {3, 1, testfont::CmapFormat4(0x30, 2)},
                           {3, 10, f12.release()},
                           {0, 5, f14.release()},
                           {1, 0, f6},
                           {3, 2, {}}});   // shares the format-6 subtable
}

TEST(TableWriters, CmapWritesTheHeldSubtablesWithTheirRecords)
{
    sfnt_cmap cmap;
    cmap.Read(BinaryReader(MixedCmap()));
    ASSERT_TRUE(cmap.hasFormat4 && cmap.hasFormat12 && cmap.hasFormat14);
    const Bytes b = Write(cmap);
    sfnt_cmap back;
    back.Read(BinaryReader(b));
    // The (0,3) format 4 was replaced by the (3,1) one, and format 6 is not held:
    // their records go; the others come back with the same subtables.
    ASSERT_EQ(back.encodingRecords.size(), 3u);
    // The surviving records keep the order of the input, (3,1), (3,10), (0,5); the writer does not
    // sort them by platform.
    EXPECT_EQ(back.encodingRecords[0].platformID, 3);
    EXPECT_EQ(back.encodingRecords[0].encodingID, 1);
    EXPECT_EQ(back.encodingRecords[1].encodingID, 10);
    EXPECT_EQ(back.encodingRecords[2].platformID, 0);
    EXPECT_EQ(back.format4.startCode, cmap.format4.startCode);
    EXPECT_EQ(back.format4.idDelta, cmap.format4.idDelta);
    EXPECT_EQ(back.format4.idRangeOffsetAndGlyphIdArray, cmap.format4.idRangeOffsetAndGlyphIdArray);
    ASSERT_EQ(back.format12.groups.size(), 1u);
    EXPECT_EQ(back.format12.groups[0].startGlyphID, 7u);
    ASSERT_EQ(back.format14.records.size(), 2u);
    EXPECT_EQ(back.format14.records[0].nonDefaultUVS.size(), 1u);
    EXPECT_EQ(back.format14.records[0].nonDefaultUVS[0].glyphID, 3);
    EXPECT_EQ(back.format14.records[1].defaultUVS[0].additionalCount, 2);
    // Once the records without a held subtable are gone, writing again changes nothing more.
    EXPECT_EQ(Write(back), b);

    // A selector with mappings and no default ranges: defaultUVSOffset 0.
    BinaryWriter f14;
    cmap.format14.Serialize(f14);
    const Bytes f14Bytes = f14.release();
    // The first selector record starts at 10: three bytes of selector, the default offset at 13
    // and the mapping offset at 17.
    EXPECT_EQ(testfont::GetU32(f14Bytes, 10 + 3), 0u);
    EXPECT_NE(testfont::GetU32(f14Bytes, 10 + 7), 0u);
    EXPECT_EQ(testfont::GetU32(f14Bytes, 2), f14Bytes.size());

    // Records that share the held subtable are kept and point at one copy.
    sfnt_cmap shared;
    shared.Read(BinaryReader(testfont::Cmap({{0, 3, testfont::CmapFormat4(0x41, 3)}, {3, 1, {}}})));
    sfnt_cmap sharedBack;
    sharedBack.Read(BinaryReader(Write(shared)));
    ASSERT_EQ(sharedBack.encodingRecords.size(), 2u);
    EXPECT_EQ(sharedBack.encodingRecords[0].offset, sharedBack.encodingRecords[1].offset);
}

TEST(TableWriters, CmapFormats0And2RoundTrip)
{
    sfnt_cmap_Format0 f0;
    f0.glyphIdArray[0x41] = 5;
    const Bytes b0 = Write(f0);
    ASSERT_EQ(b0.size(), 262u);
    EXPECT_EQ(sfnt_cmap_Format0::Parse(BinaryReader(b0)).glyphIdArray, f0.glyphIdArray);

    // Format 2: single bytes through subheader 0, lead byte 0x81 through subheader 1.
    BinaryWriter w;
    w.u16(2);
    const BinaryWriter::Slot16 length = w.reserveU16();
    w.u16(0);
    // A key is the subheader index times 8, the size of a subheader: 8 sends lead byte 0x81 to
    // subheader 1, and 0 sends the other bytes to subheader 0.
    for (int high = 0; high < 256; ++high)
        w.u16(high == 0x81 ? 8 : 0);
    // The range offset counts from its own position: 2 bytes for itself and 8 for subheader 1
    // reach the first glyph. In subheader 1 it skips itself and the two glyphs before its own, 2 +
    // 4.
    w.u16(0x20); w.u16(2); w.u16(0); w.u16(2 + 8);       // subheader 0: codes 0x20, 0x21
    w.u16(0x40); w.u16(1); w.u16(0); w.u16(2 + 4);       // subheader 1: trail 0x40
    w.u16(3); w.u16(4);                                  // glyphs of subheader 0
    w.u16(9);                                            // glyph of 0x8140
    // The length is filled in last, when the size is known: 6 + 512 + 16 + 6 = 540.
    w.patch(length, uint16_t(w.size()));
    const Bytes b2 = w.release();
    const sfnt_cmap_Format2 f2 = sfnt_cmap_Format2::Parse(BinaryReader(b2));
    EXPECT_EQ(Write(f2), b2);
}

// GSUB of the default builder's simple form with n pairs.
LMT_SimpleGsub SimpleGsub(const std::vector<CLMT_vert>& pairs)
{
    LMT_SimpleGsub g;
    // The coverage follows the 6-byte substitution header and its two-byte glyphs: 12 for three
    // pairs.
    g.coverageOffset = uint16_t(6 + 2 * pairs.size());
    for (const CLMT_vert& p : pairs) {
        g.substitutes.glyphs.push_back(p.vertGlyph);
        g.coverage.glyphs.push_back(p.glyph);
    }
    return g;
}

TEST(TableWriters, SimpleGsubImageReadsBackItsPairs)
{
    const std::vector<CLMT_vert> pairs = {{10, 100}, {12, 101}, {30, 102}};
    const Bytes b = Write(SimpleGsub(pairs));
    // 62 bytes precede the substitution, which takes 12, so the coverage starts at 74 and its 4 +
    // 3 * 2 bytes end at 84. Each pair costs 4 bytes, hence 72 with none.
    ASSERT_EQ(b.size(), 84u);
    EXPECT_EQ(b[68 + 6], 0);   // coverage format 1 at 74
    EXPECT_EQ(b[68 + 7], 1);
    const LMT_LayoutTable back = LMT_LayoutTable::Parse(BinaryReader(b));
    ASSERT_EQ(back.vertPairs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.vertPairs[i].glyph, pairs[i].glyph);
        EXPECT_EQ(back.vertPairs[i].vertGlyph, pairs[i].vertGlyph);
    }
    EXPECT_EQ(Write(SimpleGsub({})).size(), 72u);
}

TEST(TableWriters, FullGsubLeavesOutAnEmptyCoverage)
{
    LMT_LayoutTable t;
    t.version = 0x00010000;
    t.lookupOffsets = {};
    // Just the first substitution gets glyphs. The second is still written as a bare 6-byte
    // header, but without a coverage behind it.
    t.singleSubstitutions[0].substitutes.glyphs = {5};
    t.singleSubstitutions[0].coverage.glyphs = {4};
    BinaryWriter out;
    t.SerializeGsub(out);
    const Bytes b = out.release();
    // Header 10, three empty lists 2 each, two substitutions (8 and 6), one coverage 6.
    EXPECT_EQ(b.size(), 10u + 6 + 8 + 6 + 6);
    EXPECT_EQ(testfont::GetU32(b, 0), 0x00010000u);
    EXPECT_EQ(b[5], 10);   // ScriptList right behind the header
}

TEST(TableWriters, InPlaceWritersStayInsideTheirTable)
{
    std::vector<testfont::Table> tables = testfont::MinimalFont(3);
    // A name table of 37 bytes: one record and a 19-byte string.
    BinaryWriter name;
    name.u16(0);
    name.u16(1);
    name.u16(18);
    for (uint16_t v : {3, 1, 1033, 1, 19, 0})
        name.u16(v);
    name.bytes(Bytes(19, 0xAA));
    tables.push_back({Tag("name"), name.release()});
    tables.push_back({Tag("zzzz"), Bytes(8, 0xBB)});   // the table behind name
    const Bytes font = testfont::BuildSfnt(tables);
    CKanvelDoc doc;
    ASSERT_EQ(doc.ReadFontImage(BinaryReader(font), 0, false), QString());
    doc.m_name = {};
    doc.m_name.nameRecords = {{3, 1, 1033, 1, 2, 0}};
    doc.m_name.strings = {QByteArray("\0A", 2)};
    // The new table takes 18 + 2 = 20 bytes inside the old 37, which padding extends to 40. So 'A'
    // lands at 19, bytes 20 to 39 must be cleared, and the next table starts at 40.
    doc.m_name.stringOffset = 18;
    MemoryFile file(testfont::ToQByteArray(font));
    doc.WriteNameTable(file);
    const size_t at = doc.TableRecord(kSlotName).offset;
    const std::span<const uint8_t> b = file.Data();
    EXPECT_EQ(b[at + 19], 'A');
    for (size_t i = at + 20; i < at + 40; ++i)
        EXPECT_EQ(b[i], 0) << i;   // the old table and its padding cleared
    EXPECT_EQ(b[at + 40], 0xBB);

    // A table that has grown beyond its record is refused, and nothing is written.
    doc.m_name.strings = {QByteArray(40, 'x')};
    doc.m_name.nameRecords[0].length = 40;
    const std::vector<uint8_t> before(b.begin(), b.end());
    EXPECT_THROW(doc.WriteNameTable(file), InvalidArgumentException);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), file.Data().begin(), file.Data().end()));
    // An absent table writes nothing.
    EXPECT_FALSE(doc.HasTable(kSlotVhea));
    doc.WriteVheaTable(file);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), file.Data().begin(), file.Data().end()));
}

TEST(TableWriters, WoffRecordsAreBigEndianAndPlaced)
{
    WoffHeader h;
    h.flavor = 0x00010000;
    h.length = 1000;
    h.numTables = 2;
    BinaryWriter out;
    h.Serialize(out);
    const Bytes b = out.release();
    ASSERT_EQ(b.size(), 44u);
    // The test does not set the signature; the header supplies it by itself.
    EXPECT_EQ((Bytes(b.begin(), b.begin() + 4)), (Bytes{'w', 'O', 'F', 'F'}));
    EXPECT_EQ(testfont::GetU32(b, 8), 1000u);

    MemoryFile file;
    WriteWoffHeader(file, h, true);
    WriteWoffTableDirectory(file, {{{'c', 'm', 'a', 'p'}, 64, 10, 20, 0xDEADBEEF}, {{'h', 'e', 'a', 'd'}, 76, 54, 54, 1}},
                            true);
    const std::span<const uint8_t> f = file.Data();
    // The directory follows the header directly, with 20 bytes for each of the two entries. The
    // second starts at 64, and the checksum sits 16 bytes into an entry, its high byte first.
    ASSERT_EQ(f.size(), 44u + 40);
    EXPECT_EQ(f[44], 'c');
    EXPECT_EQ(f[44 + 16], 0xDE);
    EXPECT_EQ(f[64], 'h');
}

} // namespace
