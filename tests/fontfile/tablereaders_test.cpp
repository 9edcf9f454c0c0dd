// The table readers on small fonts made here: the program's own choices (OS/2 by
// version, the mort layout, the GSUB 'vert' search) and the bounds of each table.

#include "testfontbuilder.h"

#include "document/kanveldoc.h"
#include "fontfile/fontmessages.h"

#include <gtest/gtest.h>


using namespace testfont;

namespace {

// Reads a font made of the minimal tables with the given ones replaced or added.
QString ReadWith(CKanvelDoc& doc, const std::vector<Table>& extra, uint16_t numGlyphs = 3)
{
    // SetTable replaces a table of the same tag or adds a new one, so a test names just the tables
    // it cares about and the rest stay minimal.
    std::vector<Table> tables = MinimalFont(numGlyphs);
    for (const Table& t : extra)
        SetTable(tables, t.tag, t.bytes);
    static Bytes font;   // the document's readers copy what they keep
    font = BuildSfnt(tables);
    return doc.ReadFontImage(Reader(font), 0, false);
}

// OS/2 of a version, cut to length bytes. sTypoAscender/Descender as given;
// panose proportion as given; every other field a recognisable value.
Bytes OS2(uint16_t version, size_t length, int16_t typoAscender = 800, int16_t typoDescender = -200,
          uint8_t proportion = 3)
{
    // The full 100-byte layout is written whatever the version, then cut at the end. A test can
    // thus pair a version with a length too short for it.
    BinaryWriter w;
    w.u16(version);
    for (int i = 0; i < 15; ++i)
        w.i16(int16_t(100 + i));
    // Byte 3 of panose is the proportion, where 9 means monospaced; the other bytes hold their
    // position plus one.
    for (int i = 0; i < 10; ++i)
        w.u8(i == 3 ? proportion : uint8_t(i + 1));
    for (uint32_t r : {0x11u, 0x22u, 0x33u, 0x44u})
        w.u32(r);
    w.bytes(QByteArray("TEST"));
    w.u16(0x40);
    w.u16(0x20);
    w.u16(0xFFE5);
    w.i16(typoAscender);   // 68
    w.i16(typoDescender);
    w.i16(90);
    w.u16(1000);
    w.u16(300);
    w.u32(0x00020000);     // 78: code pages
    w.u32(0x1);
    w.i16(500);            // 86: sxHeight
    w.i16(700);
    w.u16(0);
    w.u16(32);
    w.u16(2);
    w.u16(11);             // 96: version-5 optical sizes
    w.u16(72);
    Bytes b = w.release();
    // A cut at 68 drops the typographic metrics and what follows, at 78 the code pages, at 86
    // sxHeight onward, and at 96 the optical sizes.
    b.resize(length);
    return b;
}

// The header takes 76 bytes: 56 for the fourteen longs, 2 + 8 for the next three fields and 10 for
// the five shorts, with the pair count at byte 68. Glyph i maps to i + 1, so the last pair is
// (pairs - 1, pairs).
Bytes Mort(size_t pairs)
{
    BinaryWriter w;
    for (int i = 0; i < 14; ++i)
        w.u32(uint32_t(i));
    w.u16(6);
    w.u32(0xAAAA);
    w.u32(0xBBBB);
    w.u16(4);
    w.u16(uint16_t(pairs));
    w.u16(0);
    w.u16(0);
    w.u16(0);
    for (size_t i = 0; i < pairs; ++i) {
        w.u16(uint16_t(i));
        w.u16(uint16_t(i + 1));
    }
    return w.release();
}

// Single substitution format 2 with a format-1 coverage.
Bytes SingleSubst2(const std::vector<std::pair<uint16_t, uint16_t>>& pairs)
{
    // The coverage follows the substitute array, at 6 + 2n: with two pairs it begins at byte 10.
    // Coverage glyphs are written in the order given, so callers pass them in ascending order.
    BinaryWriter w;
    w.u16(2);
    w.u16(uint16_t(6 + 2 * pairs.size()));
    w.u16(uint16_t(pairs.size()));
    for (const auto& p : pairs)
        w.u16(p.second);
    w.u16(1);
    w.u16(uint16_t(pairs.size()));
    for (const auto& p : pairs)
        w.u16(p.first);
    return w.release();
}

// The indices go into the script's default language system unchecked, so a test can name a feature
// that does not exist.
struct Script {
    uint32_t tag;
    std::vector<uint16_t> featureIndices;
};
// The lookup list may be empty or point past the lookups; Gsub() writes it as it is.
struct Feature {
    uint32_t tag;
    std::vector<uint16_t> lookupIndices;
};
// Each lookup has one subtable. The type is kept apart from its bytes, so the two can be made to
// disagree.
struct Lookup {
    uint16_t type;
    Bytes subtable;
};

// GSUB: header, ScriptList, FeatureList, LookupList one after another.
Bytes Gsub(const std::vector<Script>& scripts, const std::vector<Feature>& features, const std::vector<Lookup>& lookups)
{
    BinaryWriter scriptList;
    scriptList.u16(uint16_t(scripts.size()));
    // Offsets count from the start of the list. With two scripts the records end at 2 + 12 = 14,
    // where the first script table begins.
    uint16_t at = uint16_t(2 + 6 * scripts.size());
    for (const Script& s : scripts) {
        scriptList.u32(s.tag);
        scriptList.u16(at);
        // A script table is 4 bytes, its language system 6 more, then 2 per feature index. The sum
        // must match what the second loop writes, or later offsets point into the wrong table.
        at = uint16_t(at + 4 + 6 + 2 * s.featureIndices.size());
    }
    for (const Script& s : scripts) {
        scriptList.u16(4);   // default language system right behind
        scriptList.u16(0);
        scriptList.u16(0);
        // 0xFFFF stands for no required feature.
        scriptList.u16(0xFFFF);
        scriptList.u16(uint16_t(s.featureIndices.size()));
        for (uint16_t f : s.featureIndices)
            scriptList.u16(f);
    }
    BinaryWriter featureList;
    featureList.u16(uint16_t(features.size()));
    at = uint16_t(2 + 6 * features.size());
    for (const Feature& f : features) {
        featureList.u32(f.tag);
        featureList.u16(at);
        // A feature table is a zero params offset, a count and the indices: 4 + 2n bytes.
        at = uint16_t(at + 4 + 2 * f.lookupIndices.size());
    }
    for (const Feature& f : features) {
        featureList.u16(0);
        featureList.u16(uint16_t(f.lookupIndices.size()));
        for (uint16_t l : f.lookupIndices)
            featureList.u16(l);
    }
    BinaryWriter lookupList;
    lookupList.u16(uint16_t(lookups.size()));
    at = uint16_t(2 + 2 * lookups.size());
    for (const Lookup& l : lookups) {
        lookupList.u16(at);
        // The 8 bytes are type, flag, subtable count and one offset; that offset is itself 8, so
        // the subtable follows at once.
        at = uint16_t(at + 8 + l.subtable.size());
    }
    for (const Lookup& l : lookups) {
        lookupList.u16(l.type);
        lookupList.u16(0);
        lookupList.u16(1);
        lookupList.u16(8);
        lookupList.bytes(l.subtable);
    }
    BinaryWriter w;
    w.u32(0x00010000);
    // The header is a 4-byte version and three 2-byte offsets, hence 10. The casts cut larger
    // values silently, so the script and feature lists together have to stay well below 64 KB.
    w.u16(10);
    w.u16(uint16_t(10 + scriptList.size()));
    w.u16(uint16_t(10 + scriptList.size() + featureList.size()));
    w.bytes(scriptList.data());
    w.bytes(featureList.data());
    w.bytes(lookupList.data());
    return w.release();
}

// The order of vertPairs is kept, so comparing the result checks the order of the pairs as well as
// their values.
std::vector<std::pair<uint16_t, uint16_t>> Pairs(const CKanvelDoc& doc)
{
    std::vector<std::pair<uint16_t, uint16_t>> out;
    for (const CLMT_vert& v : doc.m_gsub.vertPairs)
        out.emplace_back(v.glyph, v.vertGlyph);
    return out;
}

using PairList = std::vector<std::pair<uint16_t, uint16_t>>;

} // namespace

TEST(TableReaders, OS2IsReadByVersion)
{
    struct Case {
        const char* what;
        Bytes os2;
        int16_t ascent, descent;
        uint32_t codePage1;
        int16_t sxHeight;
        uint16_t lowerOptical;
    };
    // Ascent 880 and descent 120 are the metrics of hhea. A sTypoAscender of 0 discards both
    // typographic values: the descent becomes 120, not 300. Negating -32768 would give 32768, one
    // more than int16_t holds, so 32767 is expected.
    const Case cases[] = {
        {"version 0 of 68 bytes: typographic metrics absent, ascent from hhea", OS2(0, 68), 880, 120, 0, 0, 0},
        {"version 0 of 78 bytes: no code pages", OS2(0, 78), 800, 200, 0, 0, 0},
        {"version 1: code pages, no sxHeight", OS2(1, 86), 800, 200, 0x00020000, 0, 0},
        {"version 2", OS2(2, 96), 800, 200, 0x00020000, 500, 0},
        {"version 4", OS2(4, 96), 800, 200, 0x00020000, 500, 0},
        {"version 5 keeps the optical sizes", OS2(5, 100), 800, 200, 0x00020000, 500, 11},
        {"sTypoAscender 0: metrics of hhea", OS2(3, 96, 0, -300), 880, 120, 0x00020000, 500, 0},
        {"descender -32768 stays positive", OS2(3, 96, 100, -32768), 100, 32767, 0x00020000, 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKanvelDoc doc;
        ASSERT_EQ(ReadWith(doc, {{Tag("OS/2"), c.os2}}), QString());
        EXPECT_EQ(doc.m_nAscent, c.ascent);
        EXPECT_EQ(doc.m_nDescent, c.descent);
        EXPECT_EQ(doc.m_os2.ulCodePageRange1, c.codePage1);
        EXPECT_EQ(doc.m_os2.sxHeight, c.sxHeight);
        EXPECT_EQ(doc.m_os2.usLowerOpticalPointSize, c.lowerOptical);
        // These fields lie within the first 68 bytes, which all the cases have, so they must be
        // read whatever the version.
        EXPECT_EQ(doc.m_os2.usLastCharIndex, 0xFFE5);
        EXPECT_EQ(doc.m_os2.ulUnicodeRange4, 0x44u);
        EXPECT_EQ(doc.m_bMonospaced, 0);
    }

    CKanvelDoc none;
    // Without an OS/2 table the open still succeeds: the fields stay 0 and the line metrics come
    // from hhea.
    ASSERT_EQ(ReadWith(none, {}), QString());
    EXPECT_EQ(none.m_os2.version, 0);
    EXPECT_EQ(none.m_os2.usWinAscent, 0);
    EXPECT_EQ(none.m_nAscent, 880);
    EXPECT_EQ(none.m_nDescent, 120);

    CKanvelDoc mono;
    ASSERT_EQ(ReadWith(mono, {{Tag("OS/2"), OS2(3, 96, 800, -200, 9)}}), QString());
    EXPECT_EQ(mono.m_bMonospaced, 1);

    // Each table stops before a field its version requires: version 1 lacks the code pages,
    // version 2 ends before sxHeight, and 60 bytes fall short of the 68 that version 0 needs. The
    // read fails instead of filling in zeros.
    for (const Bytes& shortTable : {OS2(1, 78), OS2(2, 86), OS2(0, 60)}) {
        CKanvelDoc doc;
        EXPECT_EQ(ReadWith(doc, {{Tag("OS/2"), shortTable}}), fontmsg::ReadError());
    }
}

TEST(TableReaders, MetricsArraysFollowTheirCounts)
{
    {
        CKanvelDoc doc;   // numberOfHMetrics == numGlyphs
        ASSERT_EQ(ReadWith(doc, {}, 4), QString());
        EXPECT_EQ(doc.m_hmtx.hMetrics.size(), 4u);
        EXPECT_TRUE(doc.m_hmtx.leftSideBearings.empty());
        EXPECT_EQ(doc.m_hmtx.hMetrics[3].advanceWidth, 503);
        EXPECT_EQ(doc.m_hmtx.hMetrics[3].lsb, 3);
    }
    {
        CKanvelDoc doc;   // one long metric, numGlyphs - 1 side bearings
        // Five glyphs and one long metric leave 5 - 1 = 4 side bearings, so hmtx is 4 + 4 * 2 = 12
        // bytes long.
        ASSERT_EQ(ReadWith(doc, {{Tag("hhea"), Hhea(1)}, {Tag("hmtx"), Hmtx(1, 5)}}, 5), QString());
        EXPECT_EQ(doc.m_hmtx.hMetrics.size(), 1u);
        EXPECT_EQ(doc.m_hmtx.leftSideBearings, (std::vector<int16_t>{-1, -2, -3, -4}));
    }
    {
        CKanvelDoc doc;   // more long metrics than glyphs: no trailing array
        // Glyphs minus long metrics is 3 - 4 here. Taken as an unsigned count it would wrap to a
        // huge number, so the trailing array has to be empty instead.
        ASSERT_EQ(ReadWith(doc, {{Tag("hhea"), Hhea(4)}, {Tag("hmtx"), Hmtx(4, 4)}}, 3), QString());
        EXPECT_EQ(doc.m_hmtx.hMetrics.size(), 4u);
        EXPECT_TRUE(doc.m_hmtx.leftSideBearings.empty());
    }
    {
        CKanvelDoc doc;   // vmtx without vhea stays unread
        // The number of long vertical metrics is stored in vhea, so without it vmtx cannot be
        // divided up; the open succeeds all the same.
        ASSERT_EQ(ReadWith(doc, {{Tag("vmtx"), Hmtx(3, 3)}}), QString());
        EXPECT_TRUE(doc.m_vmtx.vMetrics.empty());
    }
    {
        CKanvelDoc doc;
        ASSERT_EQ(ReadWith(doc, {{Tag("vhea"), Vhea(2)}, {Tag("vmtx"), Hmtx(2, 3)}}), QString());
        EXPECT_EQ(doc.m_vhea.vertTypoAscender, 500);
        ASSERT_EQ(doc.m_vmtx.vMetrics.size(), 2u);
        EXPECT_EQ(doc.m_vmtx.vMetrics[1].advanceHeight, 501);
        EXPECT_EQ(doc.m_vmtx.topSideBearings, (std::vector<int16_t>{-2}));
    }
    {
        CKanvelDoc doc;   // a short loca keeps the stored half-offsets
        Bytes loca = Loca(3);
        // This is entry 1 of four. The stored value must stay 0x10, not be doubled to the byte
        // offset 0x20, so code using the offsets has to take longFormat into account.
        PutU16(loca, 2, 0x0010);
        ASSERT_EQ(ReadWith(doc, {{Tag("loca"), loca}}), QString());
        EXPECT_FALSE(doc.m_loca.longFormat);
        EXPECT_EQ(doc.m_loca.offsets, (std::vector<uint32_t>{0, 0x10, 0, 0}));
    }
    {
        CKanvelDoc doc;
        // The entry size is decided by head, not by loca, so both tables have to change together.
        ASSERT_EQ(ReadWith(doc, {{Tag("head"), Head(1)}, {Tag("loca"), Loca(3, true)}}), QString());
        EXPECT_TRUE(doc.m_loca.longFormat);
        EXPECT_EQ(doc.m_loca.offsets.size(), 4u);
    }
    struct Broken {
        const char* what;
        std::vector<Table> tables;
        uint16_t numGlyphs;
    };
    // In the first three the count asks for more than the table holds: 12 bytes of hmtx against
    // 10, 16 of loca against 8, and 12 of vmtx against 10. In the last the bearings would fit, but
    // a count of 0 long metrics is refused.
    const Broken broken[] = {
        {"hmtx one side bearing short", {{Tag("hhea"), Hhea(1)}, {Tag("hmtx"), Hmtx(1, 4)}}, 5},
        {"long loca in a short table", {{Tag("head"), Head(1)}}, 3},
        {"vmtx short", {{Tag("vhea"), Vhea(3)}, {Tag("vmtx"), Hmtx(2, 3)}}, 3},
        {"no long vertical metric", {{Tag("vhea"), Vhea(0)}, {Tag("vmtx"), Hmtx(0, 3)}}, 3},
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.what);
        CKanvelDoc doc;
        EXPECT_EQ(ReadWith(doc, b.tables, b.numGlyphs), fontmsg::ReadError());
    }
}

TEST(TableReaders, MortPairsAndTheSortedThreshold)
{
    // The values 9999 and 10000 sit on either side of the threshold: m_bLargeMort is set from
    // 10000 pairs on.
    for (const auto& [pairs, large] : std::vector<std::pair<size_t, int>>{{0, 0}, {3, 0}, {9999, 0}, {10000, 1}}) {
        SCOPED_TRACE(pairs);
        CKanvelDoc doc;
        ASSERT_EQ(ReadWith(doc, {{Tag("mort"), Mort(pairs)}}), QString());
        EXPECT_EQ(doc.m_mort.pairs.size(), pairs);
        EXPECT_EQ(doc.m_bLargeMort, large);
        EXPECT_EQ(doc.m_mort.header32[13], 13u);
        EXPECT_EQ(doc.m_mort.header16, 6);
        EXPECT_EQ(doc.m_mort.header32b[1], 0xBBBBu);
        // back() on an empty vector is undefined, so the case of 0 pairs leaves these checks out.
        if (pairs > 0) {
            EXPECT_EQ(doc.m_mort.pairs.back().glyph, pairs - 1);
            EXPECT_EQ(doc.m_mort.pairs.back().vertGlyph, pairs);
        }
    }
    Bytes claimsMore = Mort(3);
    PutU16(claimsMore, 68, 4);   // nUnits: one pair more than the table holds
    CKanvelDoc doc;
    EXPECT_EQ(ReadWith(doc, {{Tag("mort"), claimsMore}}), fontmsg::ReadError());

    CKanvelDoc without;
    ASSERT_EQ(ReadWith(without, {}), QString());
    EXPECT_TRUE(without.m_mort.pairs.empty());
    EXPECT_EQ(without.m_mort.PairCount(), 0);
}

TEST(TableReaders, GsubVerticalPairsComeFromTheChosenScript)
{
    const uint32_t vert = Tag("vert");
    const Bytes pairsA = SingleSubst2({{5, 50}, {6, 60}});
    const Bytes pairsB = SingleSubst2({{7, 70}});
    Bytes format1(6);
    PutU16(format1, 0, 1);   // substFormat 1: a delta for every covered glyph

    struct Case {
        const char* what;
        Bytes gsub;
        PairList expected;
    };
    // In the third case index 0 is 'ccmp' and 9 lies outside the three features; both are passed
    // over. Index 2 is the first 'vert' and leads to lookup 1, so the result is 7 to 70 and index
    // 1 no longer counts. An empty result is no error: the open succeeds in all these cases.
    const Case cases[] = {
        {"'kana' is preferred to the first script",
         Gsub({{Tag("latn"), {0}}, {Tag("kana"), {1}}}, {{vert, {0}}, {vert, {1}}}, {{1, pairsA}, {1, pairsB}}),
         {{7, 70}}},
        {"without 'kana' the first script",
         Gsub({{Tag("hani"), {0}}}, {{vert, {0}}}, {{1, pairsA}}), {{5, 50}, {6, 60}}},
        {"first 'vert' of the language system, other features skipped",
         Gsub({{Tag("kana"), {0, 9, 2, 1}}}, {{Tag("ccmp"), {0}}, {vert, {0}}, {vert, {1}}}, {{1, pairsA}, {1, pairsB}}),
         {{7, 70}}},
        {"single substitution format 1 gives no pairs",
         Gsub({{Tag("kana"), {0}}}, {{vert, {0}}}, {{1, format1}}), {}},
        {"a lookup of another type gives no pairs", Gsub({{Tag("kana"), {0}}}, {{vert, {0}}}, {{4, pairsA}}), {}},
        {"no 'vert' feature", Gsub({{Tag("kana"), {0}}}, {{Tag("ccmp"), {0}}}, {{1, pairsA}}), {}},
        {"no scripts", Gsub({}, {{vert, {0}}}, {{1, pairsA}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKanvelDoc doc;
        ASSERT_EQ(ReadWith(doc, {{Tag("GSUB"), c.gsub}}), QString());
        EXPECT_EQ(Pairs(doc), c.expected);
    }
}

TEST(TableReaders, GsubListIndicesOutsideTheListsEndTheOpen)
{
    const uint32_t vert = Tag("vert");
    const Bytes pairs = SingleSubst2({{5, 50}});
    // The first font asks for lookup 3 where there is one lookup, the second has a 'vert' without
    // lookups. Unlike an unknown feature index, which is skipped, both end in an exception and not
    // in a returned message.
    for (const Bytes& gsub : {Gsub({{Tag("kana"), {0}}}, {{vert, {3}}}, {{1, pairs}}),
                              Gsub({{Tag("kana"), {0}}}, {{vert, {}}}, {{1, pairs}})}) {
        CKanvelDoc doc;
        EXPECT_THROW(ReadWith(doc, {{Tag("GSUB"), gsub}}), InvalidArgumentException);
        EXPECT_TRUE(doc.m_gsub.vertPairs.empty());
    }
    // Offsets that lead outside the table end in a read that runs past its end.
    Bytes gsub = Gsub({{Tag("kana"), {0}}}, {{vert, {0}}}, {{1, pairs}});
    // The FeatureList offset follows the 4-byte version and the ScriptList offset. This failure
    // comes back as a message, so callers of the open have to handle both ways of failing.
    PutU16(gsub, 6, 0xFFF0);   // FeatureList offset
    CKanvelDoc doc;
    EXPECT_EQ(ReadWith(doc, {{Tag("GSUB"), gsub}}), fontmsg::ReadError());
}

TEST(TableReaders, GsubCoverageFillsPairsInCoverageOrder)
{
    const uint32_t vert = Tag("vert");
    // Format 2 coverage: later ranges win where they overlap; indices at or past the
    // substitution's glyph count are ignored, however far a range claims to reach.
    auto subtable = [](uint16_t glyphCount, const std::vector<std::array<uint16_t, 3>>& ranges) {
        // Substitute i is 1000 + i, so a pair's second value shows which coverage index its glyph
        // was given.
        BinaryWriter w;
        w.u16(2);
        w.u16(uint16_t(6 + 2 * glyphCount));
        w.u16(glyphCount);
        for (uint16_t i = 0; i < glyphCount; ++i)
            w.u16(uint16_t(1000 + i));
        w.u16(2);
        w.u16(uint16_t(ranges.size()));
        for (const auto& r : ranges) {
            w.u16(r[0]);
            w.u16(r[1]);
            w.u16(r[2]);
        }
        return w.release();
    };
    {
        CKanvelDoc doc;
        ASSERT_EQ(ReadWith(doc, {{Tag("GSUB"), Gsub({{Tag("kana"), {0}}}, {{vert, {0}}},
                                                    {{1, subtable(4, {{10, 12, 0}, {20, 21, 2}, {30, 30, 1}})}})}}),
                  QString());
        // Range 10 to 12 takes indices 0 to 2. Then 20 takes index 2 from glyph 12, 21 gets index
        // 3, and 30 takes index 1 from glyph 11. The pairs are listed by index, not by glyph.
        EXPECT_EQ(Pairs(doc), (PairList{{10, 1000}, {30, 1001}, {20, 1002}, {21, 1003}}));
    }
    {
        // Thousands of ranges each claiming the whole glyph range: the pairs each
        // glyph gets once.
        std::vector<std::array<uint16_t, 3>> ranges(3000, {0, 0xFFFF, 0});
        // Walked in full, the ranges above would come to 3000 * 65536, about 197 million steps.
        // This last one wins for the indices below 5000: glyph 100 gets index 0 and glyph 5099
        // index 4999.
        ranges.push_back({100, 0xFFFF, 0});
        CKanvelDoc doc;
        ASSERT_EQ(ReadWith(doc, {{Tag("GSUB"), Gsub({{Tag("kana"), {0}}}, {{vert, {0}}}, {{1, subtable(5000, ranges)}})}}),
                  QString());
        ASSERT_EQ(doc.m_gsub.vertPairs.size(), 5000u);
        EXPECT_EQ(doc.m_gsub.vertPairs[0].glyph, 100);
        EXPECT_EQ(doc.m_gsub.vertPairs[4999].glyph, 5099);
    }
    {
        // Format 1 coverage: extra coverage glyphs are skipped, missing ones stay 0.
        Bytes more = SingleSubst2({{5, 50}, {6, 60}});
        // The coverage offset is untouched, so the coverage still lists glyphs 5 and 6; glyph 6
        // has index 1, which is past the new count.
        PutU16(more, 4, 1);                        // glyphCount 1 of 2
        CKanvelDoc doc;
        ASSERT_EQ(ReadWith(doc, {{Tag("GSUB"), Gsub({{Tag("kana"), {0}}}, {{vert, {0}}}, {{1, more}})}}), QString());
        EXPECT_EQ(Pairs(doc), (PairList{{5, 50}}));
    }
}

TEST(TableReaders, HeadKeepsEveryFieldAndTheRevision)
{
    CKanvelDoc doc;
    // Before a font is read the data version is 1.0, so the value checked below must come from the
    // file.
    EXPECT_EQ(doc.m_dDataVersion, 1.0);
    ASSERT_EQ(ReadWith(doc, {{Tag("head"), Head(0, 0x000C6666, 2048)}}), QString());
    EXPECT_EQ(doc.m_head.unitsPerEm, 2048);
    EXPECT_EQ(doc.m_head.fontRevision, 0x000C6666u);
    // fontRevision is 16.16 fixed point: 0x000C is 12 and 0x6666 / 65536 is about 0.39999, hence
    // the tolerance.
    EXPECT_NEAR(doc.m_dDataVersion, 12.4, 1e-4);
    EXPECT_EQ(doc.m_head.created, 0xD5D5D5D5);
    EXPECT_EQ(doc.m_head.modified, 0xD6D6D6D6);
    EXPECT_EQ(doc.m_head.yMin, -120);
    EXPECT_EQ(doc.m_head.lowestRecPPEM, 8);
    EXPECT_EQ(doc.m_maxp.maxComponentDepth, 13);
}

// Lists that share storage are read once per reference; a table whose references
// would multiply its size many times over is refused instead of read.
TEST(TableReaders, SharedListsAreBounded)
{
    {
        // 2000 scripts sharing one language system of 4000 feature indices.
        BinaryWriter w;
        w.u32(0x00010000);
        w.u16(10);
        w.u16(0);
        w.u16(0);
        const uint16_t scripts = 2000;
        w.u16(scripts);
        // All 2000 records point at this one script table, at 12002 in the list. The table is
        // about 20 KB, but read once per script it would give 2000 * 4000 = 8 million indices.
        const uint16_t scriptTable = uint16_t(2 + 6 * scripts);
        for (uint16_t i = 0; i < scripts; ++i) {
            w.u32(Tag("latn"));
            w.u16(scriptTable);
        }
        w.u16(4);
        w.u16(0);
        w.u16(0);
        w.u16(0xFFFF);
        w.u16(4000);
        for (int i = 0; i < 4000; ++i)
            w.u16(uint16_t(i));
        CKanvelDoc doc;
        // The message differs from ReadError(): no read runs past the end here, it is the total
        // size that is refused.
        EXPECT_EQ(ReadWith(doc, {{Tag("GSUB"), w.release()}}), fontmsg::FileMayBeBroken());
    }
    {
        // 1000 name records of one 1000-byte string share one copy.
        BinaryWriter w;
        const uint16_t count = 1000;
        w.u16(0);
        w.u16(count);
        // The strings begin behind the header and the 12-byte records, at 12006, which makes the
        // table 13006 bytes long.
        w.u16(uint16_t(6 + 12 * count));
        for (uint16_t i = 0; i < count; ++i) {
            for (uint16_t v : {uint16_t(3), uint16_t(1), uint16_t(0x409), uint16_t(i % 20), uint16_t(1000), uint16_t(0)})
                w.u16(v);
        }
        w.zeros(1000);
        const Bytes shared = w.release();
        CKanvelDoc doc;
        ASSERT_EQ(ReadWith(doc, {{Tag("name"), shared}}), QString());
        // Copied per record, the strings would come to a million bytes, some 77 times the table.
        // It is accepted because all the records name the same offset and length.
        EXPECT_EQ(doc.m_name.strings.size(), count);
        EXPECT_EQ(doc.m_name.strings[999].size(), 1000);

        // Overlapping strings at a few different offsets are read each: fine.
        auto withOffsets = [&](uint16_t distinct) {
            Bytes b = shared;
            // The largest offset is distinct - 1, so the storage grows by distinct bytes to keep
            // each 1000-byte string inside the table.
            b.resize(b.size() + distinct, 0);
            for (uint16_t i = 0; i < count; ++i)
                PutU16(b, 6 + 12 * size_t(i) + 10, uint16_t(i % distinct));
            return b;
        };
        CKanvelDoc other;
        // Seventeen different strings come to 17000 bytes, little more than the 13023 of the
        // table, so sharing of this extent stays within the bound.
        EXPECT_EQ(ReadWith(other, {{Tag("name"), withOffsets(17)}}), QString());
        // A thousand overlapping 1000-byte strings would copy seventy times the table.
        CKanvelDoc third;
        EXPECT_EQ(ReadWith(third, {{Tag("name"), withOffsets(count)}}), fontmsg::FileMayBeBroken());
    }
}
