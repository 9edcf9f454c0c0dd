// The default tables of fonts the program builds: byte-exact lengths and contents,
// directory lengths, and the two vertical GSUB layouts read back by the program's
// GSUB reader and by fontTools.

#include "fontwritechecks.h"
#include "testenv.h"

#include "document/kanveldoc.h"
#include "fontfile/defaulttables.h"
#include "platform/exceptions.h"
#include "require.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Reads a big-endian value, high byte first as sfnt tables store it: bytes 0x01, 0xFF give 511.
// Both reads go through at(), so a table shorter than expected throws instead of being read past
// its end.
uint16_t U16At(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b.at(at) << 8 | b.at(at + 1));
}

// Finds a run of bytes at any position, so a check built on it pins the bytes but not the offset
// at which they start.
bool Contains(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// A document whose slots for the default tables are assigned, so the builders set
// the directory lengths.
void AssignSlots(CKanvelDoc& doc)
{
    const TableSlot defaults[] = {kSlotCvt, kSlotFpgm, kSlotPrep, kSlotGasp, kSlotPost, kSlotGSUB};
    // The position in the list becomes the directory index, from 0 for kSlotCvt to 5 for
    // kSlotGSUB, so no two tables share a record.
    for (size_t i = 0; i < std::size(defaults); ++i)
        doc.m_nTableSlots[size_t(defaults[i])] = int32_t(i);
    doc.m_offsetTable.numTables = uint16_t(std::size(defaults));
}

// Each entry is a glyph and its vertical form, in ascending glyph order as an OpenType coverage
// table needs. The expected sizes and JSON maps below depend on these three pairs.
const std::vector<CLMT_vert> kThreePairs = {{3, 10}, {5, 11}, {8, 12}};

TEST(DefaultTables, HintingTablesHaveTheirFixedBytes)
{
    CKanvelDoc doc;
    // Slots come before the builders: the length checks at the end read directory records, which a
    // builder can fill only once its table has a slot.
    AssignSlots(doc);
    doc.MakeDefaultCvt();
    doc.MakeDefaultFpgm();
    doc.MakeDefaultPrep();
    doc.MakeDefaultGasp();
    doc.MakeDefaultPost();

    const std::vector<uint8_t> cvt = doc.SerializeTable(kSlotCvt);
    ASSERT_EQ(cvt.size(), 512u);
    // The table is 256 values of two bytes, so value i starts at byte 2 * i. At the three places
    // checked the value is i - 128: 128 gives 0 and 255 gives 127.
    EXPECT_EQ(U16At(cvt, 2 * 128), 0);
    EXPECT_EQ(U16At(cvt, 2 * 129), 1);
    EXPECT_EQ(U16At(cvt, 2 * 255), 127);

    const std::vector<uint8_t> fpgm = doc.SerializeTable(kSlotFpgm);
    ASSERT_EQ(fpgm.size(), 179u);
    EXPECT_EQ(std::vector<uint8_t>(fpgm.begin(), fpgm.begin() + 6), (std::vector<uint8_t>{0xB0, 0x00, 0x2C, 0x2F, 0xFD, 0x2D}));
    EXPECT_TRUE(Contains(fpgm, {0xB0, 0x05, 0x2C, 0x2F, 0x3C, 0xFD, 0x3C, 0x2D}));   // function 5: a = 1, b = 1
    EXPECT_TRUE(Contains(fpgm, {0xB0, 0x13, 0x2C, 0x2F, 0xB0, 0x10, 0x2A, 0xFD, 0xB0, 0x10, 0x2A, 0x2D}));   // 19
    EXPECT_EQ(fpgm.back(), 0x2D);

    const std::vector<uint8_t> prep = doc.SerializeTable(kSlotPrep);
    ASSERT_EQ(prep.size(), 642u);
    EXPECT_EQ(std::vector<uint8_t>(prep.begin(), prep.begin() + 7), (std::vector<uint8_t>{0xB8, 0x01, 0xFF, 0x85, 0xB0, 0x01, 0x8D}));
    EXPECT_EQ(std::vector<uint8_t>(prep.end() - 5, prep.end()), (std::vector<uint8_t>{0xB1, 127, 255, 0x45, 0x44}));

    EXPECT_EQ(doc.SerializeTable(kSlotGasp),
              (std::vector<uint8_t>{0, 0, 0, 2, 0, 8, 0, 2, 0xFF, 0xFF, 0, 3}));
    const std::vector<uint8_t> post = doc.SerializeTable(kSlotPost);
    ASSERT_EQ(post.size(), 32u);
    EXPECT_EQ(U16At(post, 0), 3);          // version 3.0
    // The cast restores the sign: -96 is stored as 0xFFA0, which U16At returns as 65440.
    EXPECT_EQ(int16_t(U16At(post, 8)), -96);
    EXPECT_EQ(U16At(post, 10), 48);

    // The directory lengths follow.
    EXPECT_EQ(doc.TableRecord(kSlotCvt).length, 512u);
    EXPECT_EQ(doc.TableRecord(kSlotFpgm).length, 179u);
    EXPECT_EQ(doc.TableRecord(kSlotPrep).length, 642u);
    EXPECT_EQ(doc.TableRecord(kSlotGasp).length, 12u);
    EXPECT_EQ(doc.TableRecord(kSlotPost).length, 32u);
}

TEST(DefaultTables, BuildersWithoutSlotsFillTheTablesOnly)
{
    CKanvelDoc doc;
    doc.MakeDefaultCvt();
    doc.MakeDefaultGsubVert(kThreePairs);
    EXPECT_EQ(doc.m_cvt.values.size(), 256u);
    EXPECT_EQ(doc.SerializeSimpleGsub().size(), 84u);
    EXPECT_FALSE(doc.HasTable(kSlotCvt));
}

TEST(DefaultTables, SimpleVerticalGsubLayout)
{
    CKanvelDoc doc;
    AssignSlots(doc);
    doc.MakeDefaultGsubVert(kThreePairs);
    const std::vector<uint8_t> gsub = doc.SerializeSimpleGsub();
    ASSERT_EQ(gsub.size(), 84u);
    EXPECT_EQ(doc.TableRecord(kSlotGSUB).length, 84u);
    // The substitution subtable starts at 62 and its coverage offset counts from there: 62 + 12 =
    // 74. With n pairs it takes 6 + 2n bytes and the coverage 4 + 2n, so the whole table is 72 +
    // 4n bytes, 84 for three pairs.
    EXPECT_EQ(U16At(gsub, 62), 2);        // substFormat
    EXPECT_EQ(U16At(gsub, 64), 12);       // coverageOffset 6 + 2n
    EXPECT_EQ(U16At(gsub, 74), 1);        // coverage format 1 at 68 + 2n
    EXPECT_EQ(U16At(gsub, 76), 3);
    const LMT_LayoutTable read = LMT_LayoutTable::Parse(BinaryReader(gsub, QStringLiteral("GSUB")));
    ASSERT_EQ(read.vertPairs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.vertPairs[i].glyph, kThreePairs[i].glyph);
        EXPECT_EQ(read.vertPairs[i].vertGlyph, kThreePairs[i].vertGlyph);
    }

    // Building again on the same document replaces the earlier pairs: both the bytes and the
    // directory length drop from 84 to 72.
    doc.MakeDefaultGsubVert({});
    EXPECT_EQ(doc.SerializeSimpleGsub().size(), 72u);   // script, feature and lookup still there
    EXPECT_EQ(doc.TableRecord(kSlotGSUB).length, 72u);
}

TEST(DefaultTables, VerticalGsubWithAaltLayout)
{
    CKanvelDoc doc;
    AssignSlots(doc);
    doc.MakeDefaultGsubVertAalt(kThreePairs);
    const std::vector<uint8_t> gsub = doc.SerializeTable(kSlotGSUB);
    ASSERT_EQ(gsub.size(), 300u);
    EXPECT_EQ(doc.TableRecord(kSlotGSUB).length, 300u);
    // The header's three offsets, to the script, feature and lookup lists. Five scripts take 2 + 5
    // * 6 + 5 * 14 = 102 bytes, so features start at 10 + 102 = 112. Ten features take 2 + 10 * 6
    // + 10 * 6 = 122, so lookups start at 234. Two lookups with three pairs each fill the
    // remaining 66.
    EXPECT_EQ(U16At(gsub, 4), 10);
    EXPECT_EQ(U16At(gsub, 6), 112);
    EXPECT_EQ(U16At(gsub, 8), 234);
    const LMT_LayoutTable read = LMT_LayoutTable::Parse(BinaryReader(gsub, QStringLiteral("GSUB")));
    EXPECT_EQ(read.scriptCount, 5);
    EXPECT_EQ(read.featureCount, 10);
    ASSERT_EQ(read.vertPairs.size(), 3u);
    EXPECT_EQ(read.vertPairs[2].glyph, 8);
    EXPECT_EQ(read.vertPairs[2].vertGlyph, 12);

    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools missing";
    QProcess python;
    python.start(fontwrite::kPython,
                 {testenv::SourceDir() + QStringLiteral("/tests/fontfile/defaulttables_gsub.py"), QStringLiteral("20")});
    python.write(reinterpret_cast<const char*>(gsub.data()), qint64(gsub.size()));
    // Closing the channel gives the child end of input once the table is written; a script reading
    // to the end would otherwise keep waiting until the 60-second limit.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject f = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // The order matters: index 3 in the check of featuresOfScript below is 'kana', which takes
    // features 3 and 8 of the ten.
    EXPECT_EQ(f[QStringLiteral("scripts")].toArray(),
              (QJsonArray{QStringLiteral("cyrl"), QStringLiteral("grek"), QStringLiteral("hani"), QStringLiteral("kana"),
                          QStringLiteral("latn")}));
    // JSON object keys are strings, so the glyph ids become text while their substitutes stay
    // numbers. Both lookups must hold this same map.
    const QJsonObject map = QJsonObject{{QStringLiteral("3"), 10}, {QStringLiteral("5"), 11}, {QStringLiteral("8"), 12}};
    EXPECT_EQ(f[QStringLiteral("lookups")].toArray(), (QJsonArray{map, map}));
    // Script k's default language system takes its 'aalt' (k) and its 'vert' (k + 5).
    EXPECT_EQ(f[QStringLiteral("featuresOfScript")].toArray()[3].toArray(),
              (QJsonArray{QStringLiteral("aalt"), QStringLiteral("vert")}));
}

TEST(DefaultTables, PairCountsBeyondTheOffsetsAreRefused)
{
    CKanvelDoc doc;
    // The pairs are value-initialised and all alike, so only their count can decide between
    // acceptance and refusal.
    std::vector<CLMT_vert> pairs(16380);
    EXPECT_NO_THROW(doc.MakeDefaultGsubVertAalt(pairs));
    pairs.resize(16381);
    EXPECT_THROW(doc.MakeDefaultGsubVertAalt(pairs), InvalidArgumentException);
    // The simple layout's coverage offset is 6 + 2n and must fit 16 bits: 32764 pairs give 65534,
    // one more gives 65536.
    pairs.resize(32764);
    EXPECT_NO_THROW(doc.MakeDefaultGsubVert(pairs));
    pairs.resize(32765);
    EXPECT_THROW(doc.MakeDefaultGsubVert(pairs), InvalidArgumentException);
}

} // namespace
