// The cmap builder: format-4 segments (with and without glyphIdArray), format-12
// groups, format-14 records with merged default ranges, the encoding records a font
// asks for, and whole tables that the program's reader and fontTools map exactly as
// built.

#include "fontwritechecks.h"
#include "testenv.h"

#include "fontfile/cmapbuilder.h"
#include "fontfile/opentypeids.h"
#include "require.h"

#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace {

using Encodings = std::set<std::pair<uint16_t, uint16_t>>;

auto Has(const Encodings& encodings)
{
    // The set is captured by value, because callers pass a temporary that is gone by the time the
    // builder asks the predicate.
    return [encodings](uint16_t p, uint16_t e) { return encodings.count({p, e}) != 0; };
}

// Taking a std::map means that the codes come out ascending and without duplicates, so the tests
// can write them in any order and still form proper runs.
std::vector<CmapCodeGlyph> Mapping(const std::map<uint32_t, uint16_t>& m)
{
    std::vector<CmapCodeGlyph> out;
    for (const auto& [code, glyph] : m)
        out.push_back({code, glyph});
    return out;
}

std::vector<uint8_t> Serialize(const sfnt_cmap& cmap)
{
    BinaryWriter out;
    cmap.Serialize(out);
    return out.release();
}

// What fontTools maps, per subtable "platform,encoding,format": code → glyph id, and
// for format 14 "base,selector" → glyph id (-1 for a default sequence).
QJsonObject FontToolsCmap(const std::vector<uint8_t>& table)
{
    static const char* kScript = R"(
import sys, json
from fontTools.ttLib import TTFont, newTable
data = sys.stdin.buffer.read()
font = TTFont()
font.setGlyphOrder(['g%d' % i for i in range(65536)])
cmap = newTable('cmap')
cmap.decompile(data, font)
out = {}
for sub in cmap.tables:
    key = '%d,%d,%d' % (sub.platformID, sub.platEncID, sub.format)
    if sub.format == 14:
        out[key] = {'%d,%d' % (b, s): (font.getGlyphID(n) if n else -1)
                    for s, pairs in sub.uvsDict.items() for b, n in pairs}
    else:
        out[key] = {str(c): font.getGlyphID(n) for c, n in sub.cmap.items()}
json.dump(out, sys.stdout)
)";
    QProcess p;
    p.start(fontwrite::kPython, {QStringLiteral("-c"), QString::fromUtf8(kScript)});
    p.write(reinterpret_cast<const char*>(table.data()), qint64(table.size()));
    // The script reads its input up to the end, so without closing the channel it would keep
    // waiting until the timeout.
    p.closeWriteChannel();
    // The function returns a value, so the ASSERT macros cannot be used here. If the script fails,
    // the output does not parse and the caller gets an empty object, which fails its count of
    // subtables.
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

TEST(CmapBuilder, GroupsAreMaximalRunsOfConsecutiveGlyphs)
{
    // A run needs both the code and the glyph to go up by one. 0x41 and 0x42 on glyphs 3 and 4
    // join, while 0x43 follows in code but jumps to glyph 9 and starts a new group.
    const auto groups = GroupConsecutiveCodes(Mapping({{0x20, 2}, {0x41, 3}, {0x42, 4}, {0x43, 9}, {0x3042, 5}}));
    const std::vector<CmapCodeGroup> expected = {{0x20, 0x20, 2}, {0x41, 0x42, 3}, {0x43, 0x43, 9}, {0x3042, 0x3042, 5}};
    EXPECT_EQ(groups, expected);
}

TEST(CmapBuilder, SeparateGroupsBecomeDeltaSegments)
{
    // U+0020, U+0041, U+0042, U+3042 on glyphs 2 to 5.
    const auto groups = GroupConsecutiveCodes(Mapping({{0x20, 2}, {0x41, 3}, {0x42, 4}, {0x3042, 5}}));
    std::vector<MAKE_CMAP_DATA> segments;
    std::vector<uint16_t> words;
    ASSERT_EQ(BuildCmapFormat4Segments(groups, segments, words), CmapBuildStatus::Built);
    // A delta is added modulo 65536: 2 − 0x20 is stored as 65506, and 0x20 + 65506 wraps to 2. The
    // last entry is the closing segment that format 4 demands; its 0xFFFF + 1 wraps to glyph 0.
    const std::vector<MAKE_CMAP_DATA> expected = {{0x20, 0x20, uint16_t(2 - 0x20)},
                                                  {0x41, 0x42, uint16_t(3 - 0x41)},
                                                  {0x3042, 0x3042, uint16_t(5 - 0x3042)},
                                                  {0xFFFF, 0xFFFF, 1}};
    EXPECT_EQ(segments, expected);
    EXPECT_EQ(words, std::vector<uint16_t>(4, 0));   // idRangeOffsets only: no glyphIdArray
    const sfnt_cmap_Format4 f = MakeCmapFormat4(segments, words);
    // The fixed fields with the padding word take 16 bytes, and each of the four segments adds one
    // word to each of four arrays, so the length is 48.
    EXPECT_EQ(f.length, 16 + 8 * 4);
    // Four segments are a power of two: searchRange is 2 × 4 = 8, entrySelector is log2(4) = 2,
    // and nothing remains for rangeShift.
    EXPECT_EQ(f.searchRange, 8);
    EXPECT_EQ(f.entrySelector, 2);
    EXPECT_EQ(f.rangeShift, 0);
}

TEST(CmapBuilder, AdjacentGroupsShareASegmentThroughGlyphIdArray)
{
    // 0x41-0x42 on 10-11 and 0x43-0x44 on 5-6: adjacent codes, glyphs not continuing.
    const std::vector<CmapCodeGroup> groups = {{0x30, 0x30, 7}, {0x41, 0x42, 10}, {0x43, 0x44, 5}, {0x50, 0x50, 3}};
    std::vector<MAKE_CMAP_DATA> segments;
    std::vector<uint16_t> words;
    ASSERT_EQ(BuildCmapFormat4Segments(groups, segments, words), CmapBuildStatus::Built);
    // The two adjacent groups become one segment, which leaves three, and the closing segment
    // makes four.
    ASSERT_EQ(segments.size(), 4u);
    // The delta is 0 because the glyph ids in the array are already final, and a nonzero delta
    // would be added to them.
    EXPECT_EQ(segments[1], (MAKE_CMAP_DATA{0x41, 0x44, 0}));
    // idRangeOffset of segment 1: 2 × (4 − 1) + 2 × 0; the glyph ids follow the offsets.
    EXPECT_EQ(words[1], 6);
    EXPECT_EQ(std::vector<uint16_t>(words.begin() + 4, words.end()), (std::vector<uint16_t>{10, 11, 5, 6}));
    const sfnt_cmap_Format4 f = MakeCmapFormat4(segments, words);
    // An offset counts from its own word, so 6 bytes from words[1] lead to words[4]. Code 0x43 is
    // two past the segment's start and therefore reads words[6], which is glyph 5.
    for (const auto& [code, glyph] : std::map<uint32_t, uint16_t>{{0x30, 7}, {0x41, 10}, {0x42, 11}, {0x43, 5}, {0x44, 6}, {0x50, 3}})
        EXPECT_EQ(f.Lookup(code), glyph) << std::hex << code;
    EXPECT_EQ(f.Lookup(0x45), sfnt_cmap_Format4::kNoGlyph);
}

TEST(CmapBuilder, RefusesWhatFormat4CannotHold)
{
    // Both outputs start with recognisable contents, so a refusal that cleared or partly filled
    // them would be noticed.
    std::vector<MAKE_CMAP_DATA> segments{{1, 2, 3}};
    std::vector<uint16_t> words{9};
    EXPECT_EQ(BuildCmapFormat4Segments({}, segments, words), CmapBuildStatus::NoCodes);
    // The second group starts below U+10000 and ends above it. Format 4 has 16-bit codes, so it
    // cannot hold the group whole, and the builder refuses it instead of cutting it.
    const std::vector<CmapCodeGroup> crossing = {{0x41, 0x41, 2}, {0xFFF0, 0x10005, 3}};
    EXPECT_EQ(BuildCmapFormat4Segments(crossing, segments, words), CmapBuildStatus::GroupCrossesBmp);
    // Outputs stay as they were on a refusal.
    EXPECT_EQ(segments, (std::vector<MAKE_CMAP_DATA>{{1, 2, 3}}));
    EXPECT_EQ(words, std::vector<uint16_t>{9});
    EXPECT_FALSE(CmapBuildErrorMessage(CmapBuildStatus::GroupCrossesBmp).contains(QStringLiteral("cmap.txt")));

    // Every other code on its own glyph: more segments than 64 KB hold.
    std::vector<CmapCodeGroup> scattered;
    // The step of 2 leaves a gap after each code, so no two groups can share a segment. The 32760
    // segments at 8 bytes each need about 262000 bytes, far more than the 16-bit length field can
    // state.
    for (uint32_t c = 0; c < 0xFFF0; c += 2)
        scattered.push_back({c, c, (c / 2 + 7) % 60000});
    EXPECT_EQ(BuildCmapFormat4Segments(scattered, segments, words), CmapBuildStatus::Format4TooLarge);
}

TEST(CmapBuilder, EncodingRecordsFollowTheFontsOwn)
{
    // The third code lies above the BMP, so each case below also shows what happens to a code that
    // format 4 cannot hold.
    const auto groups = GroupConsecutiveCodes(Mapping({{0x41, 2}, {0x3042, 3}, {0x20000, 4}}));
    struct Case {
        const char* name;
        Encodings encodings;
        std::vector<std::pair<uint16_t, uint16_t>> records;
        bool format12;
    };
    const std::vector<Case> cases = {
        {"windows BMP only", {{3, 1}}, {{3, 1}}, false},
        {"windows full", {{3, 1}, {3, 10}}, {{3, 1}, {3, 10}}, true},
        {"unicode and windows", {{0, 3}, {0, 4}, {3, 1}, {3, 10}}, {{0, 3}, {0, 4}, {3, 1}, {3, 10}}, true},
        {"symbol", {{3, 0}}, {{3, 0}}, false},
        {"macintosh is not carried", {{1, 0}, {3, 1}}, {{3, 1}}, false},
        {"none", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t counter = 4;
        const CmapBuild built = BuildCmap(groups, {}, Has(c.encodings), counter);
        ASSERT_EQ(built.status, CmapBuildStatus::Built);
        std::vector<std::pair<uint16_t, uint16_t>> records;
        for (const auto& r : built.cmap.encodingRecords)
            records.emplace_back(r.platformID, r.encodingID);
        EXPECT_EQ(records, c.records);
        EXPECT_EQ(built.cmap.hasFormat12, c.format12);
        // Every case maps U+20000, yet the flag is expected only where an encoding for format 12
        // is present. It tells whether such codes went into the table, not whether the mapping has
        // them.
        EXPECT_EQ(built.supplementary, c.format12);
        // Format 4 leaves U+20000 to format 12.
        EXPECT_EQ(built.cmap.format4.Lookup(0x20000), sfnt_cmap_Format4::kNoGlyph);
        EXPECT_EQ(built.cmap.format4.Lookup(0x3042), 3);
        // The length is what the writer writes; records of one format share one subtable.
        EXPECT_EQ(Serialize(built.cmap).size(), built.length);
        if (c.format12) {
            EXPECT_EQ(built.cmap.format12.numGroups, 3u);   // those below U+10000 included
            EXPECT_EQ(built.cmap.format12.Lookup(0x20000), 4);
        }
    }
}

TEST(CmapBuilder, VariationSequencesWithDefaultRangesAndNumberedGlyphs)
{
    std::vector<CMakeCmapIVS> ivs(4);
    ivs[0].baseCode = 0x4E00;
    ivs[0].defaultSelector = 0xE0100;
    // A sequence whose selector equals the default one is stored as a code point in a range, so
    // its glyph 20 is not written to the subtable.
    ivs[0].selectors = {{0xE0100, 20}};
    ivs[1].baseCode = 0x4E01;
    ivs[1].defaultSelector = 0xE0100;
    ivs[1].selectors = {{0xE0100, 21}};
    ivs[2].baseCode = 0x4E02;
    ivs[2].defaultSelector = 0xE0100;
    ivs[2].selectors = {{0xE0100, 22}, {0xFE00, 30}};
    ivs[3].baseCode = 0x845B;
    ivs[3].defaultSelector = 0xE0100;
    // The first two sequences both have glyph 0 and are treated differently: E0100 is the default
    // and needs no glyph of its own, while E0101 has to be given a number.
    ivs[3].selectors = {{0xE0100, 0}, {0xE0101, 0}, {0xE0300, 5}};   // E0300 is no selector
    uint32_t counter = 40;
    sfnt_cmap_Format14 f;
    ASSERT_TRUE(BuildCmapFormat14(ivs, counter, f));
    // Four different selectors went in and three records come out, because E0300 is dropped.
    ASSERT_EQ(f.records.size(), 3u);
    // Ascending selectors: the standardized one first.
    EXPECT_EQ(f.records[0].varSelector, 0xFE00u);
    ASSERT_EQ(f.records[0].nonDefaultUVS.size(), 1u);
    EXPECT_EQ(f.records[0].nonDefaultUVS[0].glyphID, 30);
    // U+4E00..U+4E02 merge into one range; U+845B stands alone.
    ASSERT_EQ(f.records[1].varSelector, 0xE0100u);
    ASSERT_EQ(f.records[1].defaultUVS.size(), 2u);
    EXPECT_EQ(f.records[1].defaultUVS[0].startUnicodeValue, 0x4E00u);
    // The count leaves out the first code point, so a range of three stores 2.
    EXPECT_EQ(f.records[1].defaultUVS[0].additionalCount, 2);
    EXPECT_EQ(f.records[1].defaultUVS[1].startUnicodeValue, 0x845Bu);
    EXPECT_TRUE(f.records[1].nonDefaultUVS.empty());
    // E0101 of U+845B had no glyph: the next one is numbered.
    ASSERT_EQ(f.records[2].varSelector, 0xE0101u);
    ASSERT_EQ(f.records[2].nonDefaultUVS.size(), 1u);
    EXPECT_EQ(f.records[2].nonDefaultUVS[0].glyphID, 41);
    // The counter holds the last number used: it goes from 40 to 41 and the new value becomes the
    // glyph id. The caller must therefore pass the last id already taken, not the next free one.
    EXPECT_EQ(counter, 41u);
    // The length formula is the writer's size.
    BinaryWriter out;
    f.Serialize(out);
    EXPECT_EQ(out.size(), f.length);

    uint32_t untouched = 7;
    // The structure still holds three records from the call above. With no sequences the call must
    // empty it as well as return false, or stale records could be written out.
    EXPECT_FALSE(BuildCmapFormat14({}, untouched, f));
    EXPECT_TRUE(f.records.empty());
}

TEST(CmapBuilder, DefaultRangesStopAt256CodePoints)
{
    std::vector<CMakeCmapIVS> ivs;
    // These are 300 consecutive code points with the same default selector, which would form a
    // single range if the length were not limited.
    for (uint32_t c = 0x4E00; c < 0x4E00 + 300; ++c) {
        CMakeCmapIVS r;
        r.baseCode = c;
        r.defaultSelector = 0xE0100;
        r.selectors = {{0xE0100, 1}};
        ivs.push_back(r);
    }
    uint32_t counter = 0;
    sfnt_cmap_Format14 f;
    ASSERT_TRUE(BuildCmapFormat14(ivs, counter, f));
    ASSERT_EQ(f.records.size(), 1u);
    const auto& ranges = f.records[0].defaultUVS;
    uint32_t covered = 0;
    for (const auto& r : ranges) {
        EXPECT_LE(r.additionalCount, 255);
        covered += r.additionalCount + 1u;
    }
    // The extra count is one byte, so a range covers at most 1 + 255 = 256 code points. The 300
    // need two ranges, and the sum shows that none is lost or counted twice at the split.
    EXPECT_EQ(covered, 300u);
    EXPECT_EQ(ranges.size(), 2u);
}

TEST(CmapBuilder, Format14WithoutItsRecordTakesNoPlace)
{
    std::vector<CMakeCmapIVS> ivs(1);
    ivs[0].baseCode = 0x41;
    // Glyph 0 without a default selector would normally take the next number, 10. The font asks
    // only for (3,1) and has no record for variation sequences, so the counter must stay at 9.
    ivs[0].selectors = {{0xFE00, 0}};
    uint32_t counter = 9;
    const auto groups = GroupConsecutiveCodes(Mapping({{0x41, 2}}));
    const CmapBuild built = BuildCmap(groups, ivs, Has({{3, 1}}), counter);
    ASSERT_EQ(built.status, CmapBuildStatus::Built);
    EXPECT_FALSE(built.cmap.hasFormat14);
    EXPECT_EQ(counter, 9u);   // nothing was numbered into the font
    // The size is the 4-byte header, one 8-byte record and the format 4 subtable, with no space
    // kept for the subtable that was left out.
    EXPECT_EQ(built.length, 4u + 8u + built.cmap.format4.length);
    EXPECT_EQ(Serialize(built.cmap).size(), built.length);
}

// A random mapping of BMP and supplementary codes, with sequences, built, written and
// read by fontTools and by the program's own reader: every code and sequence maps to
// the glyph it was given.
TEST(CmapBuilder, WholeTablesReadBackAsBuilt)
{
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools missing";
    // The seed is fixed and the standard defines this generator's sequence, so each run builds the
    // same mapping and a failure can be repeated.
    std::mt19937 random(24);
    std::map<uint32_t, uint16_t> glyphOfCode;
    uint16_t nextGlyph = 2;
    for (uint32_t c = 0x20; c < 0x2FFFF && glyphOfCode.size() < 3000;) {
        // About a quarter of the codes get a random glyph, which breaks runs of glyphs while the
        // codes stay adjacent. nextGlyph moves on in either case, so the run can resume after the
        // odd one.
        glyphOfCode[c] = (random() % 4 == 0) ? uint16_t(random() % 5000 + 1) : nextGlyph;
        ++nextGlyph;
        // About a third of the steps jump by 1 to 400 codes. This mixes separate segments with
        // adjacent ones and carries the codes beyond the BMP within the 3000 entries.
        c += (random() % 3 == 0) ? 1 + random() % 400 : 1;
        // The last 16 codes of the BMP are skipped, which keeps the mapping clear of 0xFFFF, the
        // code of format 4's closing segment.
        if (c >= 0xFFF0 && c < 0x10000)
            c = 0x10000;
    }
    std::vector<CMakeCmapIVS> ivs;
    for (uint32_t base : {0x4E00u, 0x4E01u, 0x845Bu, 0x20B9Fu}) {
        CMakeCmapIVS r;
        r.baseCode = base;
        // U+845B has no default selector, so its E0100 sequence is an ordinary one without a glyph
        // and gets a number, where the other bases get a default entry.
        r.defaultSelector = base == 0x845B ? 0 : 0xE0100;
        r.selectors = {{0xE0100, 0}, {0xE0101, uint16_t(100 + base % 7)}, {0xFE00, 0}};
        ivs.push_back(r);
    }
    uint32_t counter = 6000;
    const CmapBuild built =
        BuildCmap(GroupConsecutiveCodes(Mapping(glyphOfCode)), ivs, Has({{0, 3}, {0, 5}, {3, 1}, {3, 10}}), counter);
    ASSERT_EQ(built.status, CmapBuildStatus::Built);
    const std::vector<uint8_t> bytes = Serialize(built.cmap);
    ASSERT_EQ(bytes.size(), built.length);

    // Every record points where the builder placed its subtable: format 4 right
    // after the records, then 12, then 14, though the (0,5) record comes before the
    // (3,10) one.
    const auto u16At = [&](size_t at) { return uint32_t(bytes.at(at)) << 8 | bytes.at(at + 1); };
    const auto& records = built.cmap.encodingRecords;
    ASSERT_EQ(records.size(), 4u);
    // A record is platform, encoding and a four-byte offset. After the 4-byte header, the offset
    // of record i therefore starts at 4 + 8 × i + 4.
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(u16At(8 + 8 * i) << 16 | u16At(10 + 8 * i), records[i].offset) << i;
    // Four records end at byte 36. Adding the length of each subtable leads to the format word of
    // the next, so a wrong length or order shows up here.
    const uint32_t first = 4 + 8 * 4;
    EXPECT_EQ(u16At(first), 4u);
    EXPECT_EQ(u16At(first + built.cmap.format4.length), 12u);
    EXPECT_EQ(u16At(first + built.cmap.format4.length + built.cmap.format12.length), 14u);

    sfnt_cmap reread;
    // The same bytes go through two independent readers, so an error shared by the program's
    // writer and its own reader is still caught by fontTools.
    reread.Read(BinaryReader(bytes));
    const QJsonObject tools = FontToolsCmap(bytes);
    ASSERT_EQ(tools.size(), 4);
    const QJsonObject bmp = tools[QStringLiteral("3,1,4")].toObject();
    const QJsonObject full = tools[QStringLiteral("3,10,12")].toObject();
    EXPECT_EQ(tools[QStringLiteral("0,3,4")].toObject(), bmp);
    size_t bmpCodes = 0;
    for (const auto& [code, glyph] : glyphOfCode) {
        const QString key = QString::number(code);
        // A missing code yields -1, which no 16-bit glyph id equals, so it fails the comparison
        // instead of passing as glyph 0.
        EXPECT_EQ(full[key].toInt(-1), glyph) << std::hex << code;
        EXPECT_EQ(reread.format12.Lookup(code), glyph);
        if (code <= 0xFFFF) {
            ++bmpCodes;
            EXPECT_EQ(bmp[key].toInt(-1), glyph) << std::hex << code;
            EXPECT_EQ(reread.format4.Lookup(code), glyph);
        }
    }
    // The loop finds missing or wrong codes, and the equal sizes rule out extra ones that were
    // never in the mapping.
    EXPECT_EQ(size_t(bmp.size()), bmpCodes);
    EXPECT_EQ(size_t(full.size()), glyphOfCode.size());

    // Sequences: defaults show the base glyph, the glyph-less ones were numbered from 6001.
    const QJsonObject uvs = tools[QStringLiteral("0,5,14")].toObject();
    EXPECT_EQ(uvs[QStringLiteral("%1,%2").arg(0x4E00).arg(0xE0100)].toInt(), -1);
    // This sequence came with its own glyph, 100 + 33883 % 7 = 103, which must be kept and not
    // numbered anew.
    EXPECT_EQ(uvs[QStringLiteral("%1,%2").arg(0x845B).arg(0xE0101)].toInt(), 100 + 0x845B % 7);
    std::set<int> numbered;
    for (auto it = uvs.begin(); it != uvs.end(); ++it) {
        if (it.value().toInt() > 6000)
            numbered.insert(it.value().toInt());
    }
    // The set drops duplicates, so equal counts mean that each step of the counter gave a
    // different glyph id to a sequence.
    EXPECT_EQ(numbered.size(), size_t(counter - 6000));
    // Four bases with three selectors each give 12 sequences, and default, given and numbered ones
    // must all be present.
    EXPECT_EQ(uvs.size(), 12);
}

} // namespace
