// Finishing a font: records in tag order for every table (known or not), fresh
// checksums, checkSumAdjustment, the layout of a new file, and fonts carrying
// tables the program does not know.

#include "fontwritechecks.h"
#include "require.h"
#include "testfontbuilder.h"

#include "document/kanveldoc.h"
#include "platform/exceptions.h"
#include "platform/bytefile.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using testfont::Bytes;
using testfont::Tag;

// The count comes from m_offsetTable.numTables, not from the directory's own size, so the result
// is the document's copy of the directory in its present order.
std::vector<uint32_t> DirectoryTags(const CKanvelDoc& doc)
{
    std::vector<uint32_t> tags;
    for (size_t i = 0; i < doc.m_offsetTable.numTables; ++i)
        tags.push_back(doc.m_tableDirectory[i].TagValue());
    return tags;
}

// Minimal but valid tables the program does not know, so that fontTools can decode them.
std::vector<testfont::Table> FontWithUnknownTables()
{
    // The additions below are deliberately appended out of tag order ('kern' before 'BASE'), so a
    // font built in list order needs its directory sorted.
    std::vector<testfont::Table> tables = testfont::MinimalFont(3);
    // GDEF 1.0 with no subtables; kern version 0 without subtables; BASE 1.0 without
    // axes; DSIG version 1 without signatures; a private table fontTools keeps raw.
    tables.push_back({Tag("GDEF"), {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
    tables.push_back({Tag("kern"), {0, 0, 0, 0}});
    tables.push_back({Tag("BASE"), {0, 1, 0, 0, 0, 0, 0, 0}});
    tables.push_back({Tag("DSIG"), {0, 0, 0, 1, 0, 0, 0, 0}});
    // Five bytes are not a multiple of four: the file needs three bytes of padding here, while the
    // record's length has to stay 5.
    tables.push_back({Tag("zPvt"), {1, 2, 3, 4, 5}});
    // Format 0, count 0 and a string offset of 6, which is the size of the header itself: a name
    // table without records.
    testfont::SetTable(tables, Tag("name"), {0, 0, 0, 0, 0, 6});
    // Version 3.0 carries no glyph names, so the table is just its 32-byte header: 4 bytes of
    // version and 28 zeros.
    testfont::SetTable(tables, Tag("post"), [] {
        BinaryWriter w;
        w.u32(0x00030000);
        w.zeros(28);
        return w.release();
    }());
    return tables;
}

TEST(TableDirectory, BuildSfntSortsRecordsAndSumsToTheMagicValue)
{
    // The list is out of tag order, has a length that needs padding (7) and an empty table, so
    // record order and data order can be told apart.
    const std::vector<SfntTableData> tables = {
        {TagBytes(Tag("post")), Bytes(32, 1)}, {TagBytes(Tag("OS/2")), Bytes(78, 2)},
        {TagBytes(Tag("head")), testfont::Head()}, {TagBytes(Tag("cmap")), Bytes(7, 3)},
        {TagBytes(Tag("glyf")), Bytes(0)},
    };
    const SfntImage image = BuildSfnt(kSfntVersionTrueType, tables);
    std::vector<uint32_t> tags;
    for (const sfnt_TableRecord& r : image.records)
        tags.push_back(r.TagValue());
    // Tags compare as big-endian numbers, so capitals come first: 'O' is 0x4F and 'c' is 0x63.
    EXPECT_EQ(tags, (std::vector<uint32_t>{Tag("OS/2"), Tag("cmap"), Tag("glyf"), Tag("head"), Tag("post")}));
    EXPECT_EQ(image.offsetTable.numTables, 5);
    // For 5 tables the largest power of two that fits is 4: searchRange is 4 * 16 = 64,
    // entrySelector is log2(4) = 2 and rangeShift is 5 * 16 - 64 = 16.
    EXPECT_EQ(image.offsetTable.searchRange, 64);
    EXPECT_EQ(image.offsetTable.entrySelector, 2);
    EXPECT_EQ(image.offsetTable.rangeShift, 16);
    EXPECT_EQ(image.bytes.size() % 4, 0u);
    EXPECT_EQ(WholeFileChecksum(image.bytes), kSfntChecksumMagic);
    // Laid out in the order given: post right behind the directory.
    EXPECT_EQ(image.records[4].offset, 12u + 16 * 5);
    // A table of length 0 takes no room.
    EXPECT_EQ(image.records[2].offset, image.records[1].offset + 8);
    // A tag given twice is refused, since a directory lookup by tag could not tell the two records
    // apart.
    EXPECT_THROW(BuildSfnt(kSfntVersionTrueType, {tables[0], tables[0]}), InvalidArgumentException);
}

// The adjustment is computed from a sum over the file, which includes head's own record. If that
// record's checksum counted the adjustment, setting the one would spoil the other.
TEST(TableDirectory, HeadChecksumLeavesTheAdjustmentOut)
{
    Bytes head = testfont::Head();
    const uint32_t a = TableRecordChecksum(Tag("head"), head);
    // checkSumAdjustment lies at byte 8 of head, behind the 4-byte version and the 4-byte
    // fontRevision.
    testfont::PutU32(head, 8, 0x12345678);
    EXPECT_EQ(TableRecordChecksum(Tag("head"), head), a);
    // Any other table counts every word; a partial last word is padded with zeros.
    EXPECT_EQ(TableRecordChecksum(Tag("cmap"), Bytes{0, 0, 0, 1, 0x80}), 0x80000001u);
}

TEST(TableDirectory, WriteTableDirectoryFinishesAFontInPlace)
{
    const std::vector<testfont::Table> tables = FontWithUnknownTables();
    const Bytes font = testfont::BuildSfnt(tables);   // checksums 0, directory in list order
    CKanvelDoc doc;
    ASSERT_EQ(doc.ReadFontImage(BinaryReader(font), 0, false), QString());
    MemoryFile file(testfont::ToQByteArray(font));
    doc.m_head.xMax = 1234;
    // The changed head has to be in the file before the directory is written, because the record
    // checksums and the adjustment must match the file's final bytes.
    doc.WriteHeadTable(file);
    doc.WriteTableDirectory(file);
    EXPECT_EQ(WholeFileChecksum(file.Data()), kSfntChecksumMagic);

    CKanvelDoc again;
    ASSERT_EQ(again.ReadFontImage(BinaryReader(file.Data()), 0, false), QString());
    EXPECT_EQ(again.m_offsetTable.numTables, tables.size());
    // The expected order is worked out here from the input list, so the directory is not compared
    // with its own sorting.
    std::vector<uint32_t> sorted;
    for (const testfont::Table& t : tables)
        sorted.push_back(t.tag);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(DirectoryTags(again), sorted);
    EXPECT_EQ(DirectoryTags(doc), sorted);   // the copy follows the file
    EXPECT_EQ(again.m_head.xMax, 1234);
    for (size_t i = 0; i < again.m_offsetTable.numTables; ++i) {
        const sfnt_TableRecord& r = again.m_tableDirectory[i];
        // The sum is taken anew from the written bytes. For head, TableRecordChecksum leaves the
        // adjustment out, so the same comparison holds there too.
        EXPECT_EQ(r.checkSum, TableRecordChecksum(r.TagValue(), TableBytes(BinaryReader(file.Data()), r).data()))
            << TagToString(r.TagValue()).toStdString();
    }
    // Changing only checkSumAdjustment leaves head's record as it was.
    const uint32_t headSum = again.TableRecord(kSlotHead).checkSum;
    // The XOR flips the low 16 bits, so the value is sure to differ from the stored one and the
    // comparison below cannot pass by chance.
    again.m_head.checkSumAdjustment ^= 0xFFFF;
    MemoryFile copy(QByteArray(reinterpret_cast<const char*>(file.Data().data()), qsizetype(file.Data().size())));
    again.WriteHeadTable(copy);
    again.UpdateTableChecksums(copy);
    EXPECT_EQ(again.TableRecord(kSlotHead).checkSum, headSum);

    // The checks from here on depend on outside tools, so they stand behind those that need
    // nothing but the program.
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";
    const QString path = fontwrite::WriteTempFile(file.Data());
    const QJsonObject check = fontwrite::RunFontTools({QStringLiteral("font"), path}).object();
    const QJsonArray seen = check[QStringLiteral("tables")].toArray();
    for (const char* tag : {"GDEF", "kern", "BASE", "DSIG", "zPvt"})
        EXPECT_TRUE(seen.contains(QString::fromLatin1(tag))) << tag;
}

TEST(TableDirectory, OnePassWriteCarriesUnknownTablesAndReplacesKnownOnes)
{
    const std::vector<testfont::Table> tables = FontWithUnknownTables();
    const Bytes font = testfont::BuildSfnt(tables);
    const BinaryReader source(font);
    CKanvelDoc doc;
    ASSERT_EQ(doc.ReadFontImage(source, 0, false), QString());
    doc.m_hhea.ascender = 901;
    // The two replacements cover both cases: 'hhea' takes the place of a table in the source,
    // while 'gasp' is new and makes the directory one record longer.
    const std::vector<SfntTableData> replacements = {{TagBytes(Tag("hhea")), doc.SerializeTable(kSlotHhea)},
                                                     {TagBytes(Tag("gasp")), {0, 0, 0, 0}}};
    const SfntImage image = doc.BuildFontImage(source, replacements);
    EXPECT_EQ(WholeFileChecksum(image.bytes), kSfntChecksumMagic);
    EXPECT_EQ(doc.m_offsetTable.numTables, tables.size() + 1);   // gasp added

    CKanvelDoc again;
    const BinaryReader written(image.bytes);
    ASSERT_EQ(again.ReadFontImage(written, 0, false), QString());
    EXPECT_EQ(again.m_hhea.ascender, 901);
    EXPECT_TRUE(again.HasTable(kSlotGasp));
    EXPECT_TRUE(again.HasTable(kSlotDSIG));
    for (const testfont::Table& t : tables) {
        if (t.tag == Tag("hhea") || t.tag == Tag("head"))
            continue;   // rewritten (head for its checkSumAdjustment)
        // Without this flag a table missing from the new directory would go unnoticed, as the
        // comparison below would simply not run.
        bool found = false;
        for (size_t i = 0; i < again.m_offsetTable.numTables; ++i) {
            const sfnt_TableRecord& r = again.m_tableDirectory[i];
            if (r.TagValue() != t.tag)
                continue;
            found = true;
            // The span has the record's length, without padding, so 'zPvt' must come back as
            // exactly its five bytes.
            const std::span<const uint8_t> b = TableBytes(written, r).data();
            EXPECT_EQ(Bytes(b.begin(), b.end()), t.bytes) << TagToString(t.tag).toStdString();
        }
        EXPECT_TRUE(found) << TagToString(t.tag).toStdString();
    }
    // The document describes what was written.
    EXPECT_EQ(DirectoryTags(doc), DirectoryTags(again));
    EXPECT_EQ(doc.m_head.checkSumAdjustment, again.m_head.checkSumAdjustment);

    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";
    const QString path = fontwrite::WriteTempFile(image.bytes);
    const QJsonObject check = fontwrite::RunFontTools({QStringLiteral("font"), path}).object();
    // The sum is above the signed 32-bit range, so it is taken as a 64-bit integer before the
    // cast.
    EXPECT_EQ(uint32_t(check[QStringLiteral("sum")].toInteger()), kSfntChecksumMagic);
}

TEST(TableDirectory, CollectionMembersAreNotWrittenInOnePass)
{
    const Bytes ttc = testfont::BuildCollection({testfont::MinimalFont(3), testfont::MinimalFont(3)});
    CKanvelDoc doc;
    // Reading the second member succeeds; it is writing from it that is refused. The empty
    // replacement list rules out the replacements as the cause of the exception.
    ASSERT_EQ(doc.ReadFontImage(BinaryReader(ttc), 1, false), QString());
    EXPECT_THROW(doc.BuildFontImage(BinaryReader(ttc), std::vector<SfntTableData>{}), InvalidArgumentException);
}

TEST(TableDirectory, NewFileLayoutChainsTablesOnFourByteBoundaries)
{
    CKanvelDoc doc;
    const std::vector<std::pair<uint32_t, uint32_t>> records = {
        {Tag("glyf"), 100}, {Tag("head"), 54}, {Tag("hhea"), 36}, {Tag("name"), 37},
        {Tag("maxp"), 0},   {Tag("OS/2"), 96}, {Tag("kern"), 10}, {Tag("cmap"), 5},
    };
    // AssignTableOffsets works from the directory alone: the count, tags, lengths and slots have
    // to be set beforehand, and no table data is needed.
    doc.m_offsetTable.numTables = uint16_t(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        doc.m_tableDirectory[i].tag = TagBytes(records[i].first);
        doc.m_tableDirectory[i].length = records[i].second;
        // A slot holds the index of its table in the directory. A tag that is not in kSlotTags
        // sets no slot and is known by its directory entry alone.
        for (size_t s = 0; s < kSlotTags.size(); ++s) {
            if (kSlotTags[s] == records[i].first)
                doc.m_nTableSlots[s] = int32_t(i);
        }
    }
    const uint32_t size = doc.AssignTableOffsets();
    auto offsetOf = [&](const char(&tag)[5]) {
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i].first == Tag(tag))
                return doc.m_tableDirectory[i].offset;
        }
        // A tag that is not found gives 0, which cannot match an expected offset, as the smallest
        // one below is 140.
        return 0u;
    };
    // Header and eight records take 140 bytes. From there: hhea 196, maxp and OS/2 232, cmap 328,
    // kern 336, name 348, glyf 388, end 488.
    const uint32_t head = 12 + 16 * 8;
    EXPECT_EQ(offsetOf("head"), head);
    EXPECT_EQ(offsetOf("hhea"), head + 56);          // 54 rounded up
    EXPECT_EQ(offsetOf("maxp"), head + 56 + 36);
    EXPECT_EQ(offsetOf("OS/2"), head + 56 + 36);     // maxp of length 0 takes no room
    EXPECT_EQ(offsetOf("cmap"), head + 56 + 36 + 96);
    EXPECT_EQ(offsetOf("kern"), head + 56 + 36 + 96 + 8);   // other tags before name
    EXPECT_EQ(offsetOf("name"), head + 56 + 36 + 96 + 8 + 12);
    EXPECT_EQ(offsetOf("glyf"), head + 56 + 36 + 96 + 8 + 12 + 40);
    EXPECT_EQ(size, offsetOf("glyf") + 100);
}

} // namespace
