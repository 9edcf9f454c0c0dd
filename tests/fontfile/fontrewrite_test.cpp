// Real fonts read, written and read again: every table the program writes is
// rewritten from the document (glyf re-encoded glyph by glyph, the name table
// rebuilt from the name strings, GSUB and GPOS laid out the way the default
// builders lay them out), the whole font is written in one pass, and the result
// must read back to the same decoded values, sum to 0xB1B0AFBA, pass ots-sanitize
// and load in fontTools with checksum checking on, keeping every outline. The same
// fonts also get the in-place writers and the directory step over their own bytes.

#include "fontwritechecks.h"

#include "document/kanveldoc.h"
#include "fontfile/glyftable.h"
#include "platform/bytefile.h"
#include "require.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <set>

namespace {

std::span<const uint8_t> Span(const QByteArray& b)
{
    return {reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())};
}

std::vector<uint8_t> TableCopy(const BinaryReader& file, const CKanvelDoc& doc, TableSlot slot)
{
    const std::span<const uint8_t> b = TableBytes(file, doc.TableRecord(slot)).data();
    return {b.begin(), b.end()};
}

std::array<uint8_t, 4> TagOf(TableSlot slot)
{
    return TagBytes(kSlotTags[size_t(slot)]);
}

// GSUB with 'aalt' and 'vert' for every script as the default builder lays it out:
// ScriptList at 10, FeatureList at 112, LookupList at 234, both lookups mapping each
// base glyph to its vertical glyph (276 + 8n bytes).
LMT_LayoutTable AaltVertGsub(const std::vector<CLMT_vert>& pairs)
{
    const uint16_t n = uint16_t(pairs.size());
    LMT_LayoutTable t;
    t.version = 0x00010000;
    const char* scripts[] = {"cyrl", "grek", "hani", "kana", "latn"};
    t.scriptCount = 5;
    for (uint16_t k = 0; k < 5; ++k) {
        LMT_ScriptRecord r;
        std::copy(scripts[k], scripts[k] + 4, r.scriptTag.begin());
        r.scriptOffset = uint16_t(32 + 14 * k);
        t.scriptRecords.push_back(r);
        LMT_Script s;
        s.defaultLangSysOffset = 4;
        t.scripts.push_back(s);
        LMT_LangSys l;
        l.featureIndexCount = 2;
        l.featureIndices = {k, uint16_t(k + 5)};
        t.defaultLangSys.push_back(l);
    }
    t.featureCount = 10;
    for (uint16_t k = 0; k < 10; ++k) {
        LMT_FeatureRecord r;
        std::copy(k < 5 ? "aalt" : "vert", (k < 5 ? "aalt" : "vert") + 4, r.featureTag.begin());
        r.featureOffset = uint16_t(62 + 6 * k);
        t.featureRecords.push_back(r);
        LMT_Feature f;
        f.lookupIndexCount = 1;
        f.lookupListIndices = {uint16_t(k < 5 ? 0 : 1)};
        t.features.push_back(f);
    }
    t.lookupOffsets = {6, 14};
    for (uint16_t k = 0; k < 2; ++k) {
        LMT_Lookup l;
        l.lookupType = 1;
        l.subTableCount = 1;
        l.subTableOffsets = {uint16_t(k == 0 ? 16 : 14 + 2 * n)};
        t.lookups.push_back(l);
    }
    for (uint16_t k = 0; k < 2; ++k) {
        LMT_SingleSubstitution& s = t.singleSubstitutions[k];
        s.coverageOffset = uint16_t(k == 0 ? 12 + 4 * n : 10 + 4 * n);
        for (const CLMT_vert& p : pairs) {
            s.substitutes.glyphs.push_back(p.vertGlyph);
            s.coverage.glyphs.push_back(p.glyph);
        }
    }
    return t;
}

// A GPOS with one script, one 'mark' feature and one mark-to-base lookup.
void MarkToBaseGpos(LMT_LayoutTable& lists, LMT_MarkBasePos& markBase, const std::vector<LMT_AnchorGlyph>& marks,
                    const std::vector<LMT_AnchorGlyph>& bases)
{
    lists = {};
    lists.version = 0x00010000;
    lists.scriptCount = 1;
    lists.scriptRecords = {{{'l', 'a', 't', 'n'}, 8}};
    lists.scripts = {{4, 0, {}}};
    LMT_LangSys l;
    l.featureIndexCount = 1;
    l.featureIndices = {0};
    lists.defaultLangSys = {l};
    lists.featureCount = 1;
    lists.featureRecords = {{{'m', 'a', 'r', 'k'}, 8}};
    LMT_Feature f;
    f.lookupIndexCount = 1;
    f.lookupListIndices = {0};
    lists.features = {f};
    lists.lookupOffsets = {4};
    LMT_Lookup lookup;
    lookup.lookupType = 4;   // mark-to-base attachment
    lookup.subTableCount = 1;
    lookup.subTableOffsets = {8};
    lists.lookups = {lookup};
    const uint16_t m = uint16_t(marks.size());
    const uint16_t b = uint16_t(bases.size());
    markBase = {};
    markBase.markCoverageOffset = 12;
    markBase.baseCoverageOffset = uint16_t(16 + 2 * m);
    markBase.markArrayOffset = uint16_t(20 + 2 * m + 2 * b);
    markBase.baseArrayOffset = uint16_t(22 + 12 * m + 2 * b);
    markBase.marks = marks;
    markBase.bases = bases;
}

const TableSlot kRewrittenSlots[] = {kSlotHead, kSlotHhea, kSlotVhea, kSlotMaxp, kSlotPost, kSlotOS2,
                                     kSlotHmtx, kSlotVmtx, kSlotLoca, kSlotName, kSlotCmap, kSlotCvt,
                                     kSlotFpgm, kSlotPrep, kSlotGasp};

class FontRewrite : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFileInfo::exists(QString::fromLatin1(GetParam()))) << "not installed: " << GetParam();
        m_bytes = ReadWholeFile(QString::fromLatin1(GetParam()));
        m_source = BinaryReader(Span(m_bytes));
        ASSERT_EQ(m_doc.ReadFontImage(m_source, 0, false), QString());
        m_doc.ReadNameStrings();
    }

    QByteArray m_bytes;
    BinaryReader m_source;
    CKanvelDoc m_doc;
};

TEST_P(FontRewrite, MechanicalTablesAreWrittenBackByteForByte)
{
    for (TableSlot slot : {kSlotHead, kSlotHhea, kSlotVhea, kSlotMaxp, kSlotOS2, kSlotHmtx, kSlotVmtx, kSlotLoca,
                           kSlotName}) {
        SCOPED_TRACE(TagToString(kSlotTags[size_t(slot)]).toStdString());
        const std::vector<uint8_t> original = TableCopy(m_source, m_doc, slot);
        if (slot == kSlotHead) {   // the reader keeps checkSumAdjustment, so head is exact too
            ASSERT_EQ(original.size(), sfnt_head::kSize);
        }
        EXPECT_EQ(m_doc.SerializeTable(slot), original);
    }
    // post: the header from the document, the glyph names from the source.
    EXPECT_EQ(m_doc.RewriteTable(kSlotPost, m_source), TableCopy(m_source, m_doc, kSlotPost));
    // The tables the program never reads, parsed and written again.
    m_doc.m_cvt = sfnt_cvt::Parse(TableBytes(m_source, m_doc.TableRecord(kSlotCvt)));
    m_doc.m_fpgm = sfnt_FontProgram::Parse(TableBytes(m_source, m_doc.TableRecord(kSlotFpgm)));
    m_doc.m_prep = sfnt_FontProgram::Parse(TableBytes(m_source, m_doc.TableRecord(kSlotPrep)));
    m_doc.m_gasp = sfnt_gasp::Parse(TableBytes(m_source, m_doc.TableRecord(kSlotGasp)));
    for (TableSlot slot : {kSlotCvt, kSlotFpgm, kSlotPrep, kSlotGasp})
        EXPECT_EQ(m_doc.SerializeTable(slot), TableCopy(m_source, m_doc, slot));
}

TEST_P(FontRewrite, ReadWriteReadKeepsEveryTableAndPassesTheCheckers)
{
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize not installed";
    CKanvelDoc& doc = m_doc;
    doc.m_cvt = sfnt_cvt::Parse(TableBytes(m_source, doc.TableRecord(kSlotCvt)));
    doc.m_fpgm = sfnt_FontProgram::Parse(TableBytes(m_source, doc.TableRecord(kSlotFpgm)));
    doc.m_prep = sfnt_FontProgram::Parse(TableBytes(m_source, doc.TableRecord(kSlotPrep)));
    doc.m_gasp = sfnt_gasp::Parse(TableBytes(m_source, doc.TableRecord(kSlotGasp)));

    // glyf: every simple glyph decoded and encoded again with its own instructions;
    // composite glyphs keep their bytes.
    const BinaryReader oldGlyf = TableBytes(m_source, doc.TableRecord(kSlotGlyf));
    BinaryWriter glyf;
    std::vector<uint32_t> loca{0};
    for (uint16_t g = 0; g < doc.m_maxp.numGlyphs; ++g) {
        const int64_t offset = doc.GetGlyphOffset(g);
        const int64_t next = doc.GetNextGlyphOffset(g);
        if (next > offset) {
            BinaryReader header = oldGlyf.slice(size_t(offset), size_t(next - offset));
            if (header.i16() < 0) {
                glyf.bytes(header.data());
                glyf.padTo4();
            } else {
                std::vector<CGlyphPoint> points;
                doc.ReadSimpleGlyph(points, m_source, offset);
                glyf.bytes(EncodeSimpleGlyph(points, doc.m_glyphScratch.instructions, 0, 0).bytes);
            }
        }
        loca.push_back(uint32_t(glyf.size()));
    }
    const std::vector<uint8_t> newGlyf = glyf.release();
    doc.m_loca.offsets = loca;
    doc.m_loca.longFormat = true;
    doc.m_head.indexToLocFormat = 1;
    doc.RecalcFontMetrics(BinaryReader(newGlyf), false);

    // Names rebuilt from the strings; records the strings do not stand for stay.
    const sfnt_name oldName = doc.m_name;
    doc.RebuildNameTable(false);

    // GSUB rebuilt from its vertical pairs; a mark-to-base GPOS.
    const std::vector<CLMT_vert> pairs = doc.m_gsub.vertPairs;
    ASSERT_FALSE(pairs.empty());
    doc.m_gsub = AaltVertGsub(pairs);
    MarkToBaseGpos(doc.m_gpos, doc.m_gposMarkBase, {{10, 100, 700}, {20, 120, 710}},
                   {{30, 300, 0}, {31, 310, -5}, {40, 400, 10}});

    std::vector<SfntTableData> replacements;
    for (TableSlot slot : kRewrittenSlots)
        replacements.push_back({TagOf(slot), doc.RewriteTable(slot, m_source)});
    replacements.push_back({TagOf(kSlotGlyf), newGlyf});
    replacements.push_back({TagOf(kSlotGSUB), doc.SerializeTable(kSlotGSUB)});
    replacements.push_back({TagOf(kSlotGPOS), doc.SerializeTable(kSlotGPOS)});
    std::set<uint32_t> replacedTags;
    for (const SfntTableData& t : replacements)
        replacedTags.insert(t.TagValue());

    CKanvelDoc before;   // the source's directory, for the tables carried through
    ASSERT_EQ(before.ReadFontImage(m_source, 0, false), QString());
    const SfntImage image = doc.BuildFontImage(m_source, replacements);
    EXPECT_EQ(WholeFileChecksum(image.bytes), kSfntChecksumMagic);
    for (size_t i = 1; i < image.records.size(); ++i)
        EXPECT_LT(image.records[i - 1].TagValue(), image.records[i].TagValue());

    // Read again: the same decoded values.
    CKanvelDoc again;
    const BinaryReader written(image.bytes);
    ASSERT_EQ(again.ReadFontImage(written, 0, false), QString());
    again.ReadNameStrings();
    for (TableSlot slot : kRewrittenSlots) {
        SCOPED_TRACE(TagToString(kSlotTags[size_t(slot)]).toStdString());
        if (slot == kSlotCvt || slot == kSlotFpgm || slot == kSlotPrep || slot == kSlotGasp)
            continue;   // never read by the program: compared as bytes below
        EXPECT_EQ(again.SerializeTable(slot), doc.SerializeTable(slot));
    }
    EXPECT_EQ(again.m_head.checkSumAdjustment, doc.m_head.checkSumAdjustment);
    EXPECT_EQ(again.m_loca.offsets, doc.m_loca.offsets);
    EXPECT_EQ(again.m_strNames, doc.m_strNames);
    ASSERT_EQ(again.m_gsub.vertPairs.size(), pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(again.m_gsub.vertPairs[i].glyph, pairs[i].glyph);
        EXPECT_EQ(again.m_gsub.vertPairs[i].vertGlyph, pairs[i].vertGlyph);
    }
    for (const SfntTableData& t : replacements) {
        if (t.TagValue() == kSlotTags[kSlotHead])
            continue;   // written with its checkSumAdjustment, compared field by field above
        const sfnt_TableRecord* r = nullptr;
        for (size_t i = 0; i < again.m_offsetTable.numTables; ++i) {
            if (again.m_tableDirectory[i].TagValue() == t.TagValue())
                r = &again.m_tableDirectory[i];
        }
        ASSERT_NE(r, nullptr);
        const std::span<const uint8_t> b = TableBytes(written, *r).data();
        EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), t.bytes) << TagToString(t.TagValue()).toStdString();
    }
    // Tables the program does not write come through byte for byte.
    int carried = 0;
    for (size_t i = 0; i < before.m_offsetTable.numTables; ++i) {
        const sfnt_TableRecord& old = before.m_tableDirectory[i];
        if (replacedTags.count(old.TagValue()))
            continue;
        ++carried;
        bool found = false;
        for (size_t k = 0; k < again.m_offsetTable.numTables; ++k) {
            const sfnt_TableRecord& r = again.m_tableDirectory[k];
            if (r.TagValue() != old.TagValue())
                continue;
            found = true;
            const std::span<const uint8_t> a = TableBytes(m_source, old).data();
            const std::span<const uint8_t> b = TableBytes(written, r).data();
            EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << TagToString(r.TagValue()).toStdString();
        }
        EXPECT_TRUE(found) << TagToString(old.TagValue()).toStdString();
    }
    EXPECT_GT(carried, 0);   // GDEF, BASE
    // Name records the program does not manage (copyright notice URL, licence) stay.
    size_t unmanagedBefore = 0, unmanagedAfter = 0;
    for (const sfnt_NameRecord& r : oldName.nameRecords)
        unmanagedBefore += r.nameID == 13 || r.nameID == 14;
    for (const sfnt_NameRecord& r : again.m_name.nameRecords)
        unmanagedAfter += r.nameID == 13 || r.nameID == 14;
    EXPECT_GT(unmanagedBefore, 0u);
    EXPECT_EQ(unmanagedAfter, unmanagedBefore);

    // The independent checkers.
    const QString path = fontwrite::WriteTempFile(image.bytes);
    const fontwrite::OtsResult ots = fontwrite::RunOts(path);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;
    const QJsonObject check =
        fontwrite::RunFontTools({QStringLiteral("font"), path, QStringLiteral("--reference"), QString::fromLatin1(GetParam())})
            .object();
    EXPECT_EQ(uint32_t(check[QStringLiteral("sum")].toInteger()), kSfntChecksumMagic);
    const QJsonObject outlines = check[QStringLiteral("outlines")].toObject();
    EXPECT_EQ(outlines[QStringLiteral("differ")].toInt(), 0) << outlines[QStringLiteral("firstDifference")].toString().toStdString();
    EXPECT_GT(outlines[QStringLiteral("same")].toInt(), 10000);
    bool familyFound = false;
    for (const QJsonValue& v : check[QStringLiteral("names")].toArray()) {
        const QJsonObject n = v.toObject();
        if (n[QStringLiteral("platformID")].toInt() == 3 && n[QStringLiteral("languageID")].toInt() == 1041
            && n[QStringLiteral("nameID")].toInt() == 1) {
            familyFound = true;
            EXPECT_EQ(n[QStringLiteral("text")].toString(), doc.m_strNames[kNameFamilyJa]);
        }
    }
    EXPECT_TRUE(familyFound);
}

TEST_P(FontRewrite, InPlaceWritersAndTheDirectoryStepKeepTheFontWhole)
{
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize not installed";
    MemoryFile file(m_bytes);
    m_doc.m_head.modified += 60;   // something to write
    m_doc.m_hhea.lineGap = 7;
    m_doc.m_os2.usWeightClass = 500;
    m_doc.WriteMaxpTable(file);
    m_doc.WriteHheaTable(file);
    m_doc.WriteVheaTable(file);
    m_doc.WriteHeadTable(file);
    m_doc.WritePostTable(file);
    m_doc.WriteHmtxTable(file);
    m_doc.WriteVmtxTable(file);
    m_doc.WriteOS2Table(file);
    m_doc.WriteLocaTable(file);
    m_doc.WriteNameTable(file);
    m_doc.WriteTableDirectory(file);
    EXPECT_EQ(WholeFileChecksum(file.Data()), kSfntChecksumMagic);

    CKanvelDoc again;
    ASSERT_EQ(again.ReadFontImage(BinaryReader(file.Data()), 0, false), QString());
    EXPECT_EQ(again.m_hhea.lineGap, 7);
    EXPECT_EQ(again.m_os2.usWeightClass, 500);
    EXPECT_EQ(again.m_head.modified, m_doc.m_head.modified);
    for (size_t i = 1; i < again.m_offsetTable.numTables; ++i)
        EXPECT_LT(again.m_tableDirectory[i - 1].TagValue(), again.m_tableDirectory[i].TagValue());
    // The document's directory copy follows the order written.
    for (size_t i = 0; i < again.m_offsetTable.numTables; ++i)
        EXPECT_EQ(again.m_tableDirectory[i].TagValue(), m_doc.m_tableDirectory[i].TagValue());
    EXPECT_EQ(again.SlotIndex(kSlotGlyf), m_doc.SlotIndex(kSlotGlyf));

    const QString path = fontwrite::WriteTempFile(file.Data());
    EXPECT_EQ(fontwrite::RunOts(path).exitCode, 0);
    // glyf is not touched here: its glyphs are decoded by the test above.
    const QJsonObject check =
        fontwrite::RunFontTools({QStringLiteral("font"), path, QStringLiteral("--keep-glyphs")}).object();
    EXPECT_EQ(uint32_t(check[QStringLiteral("sum")].toInteger()), kSfntChecksumMagic);
}

INSTANTIATE_TEST_SUITE_P(IpaFonts, FontRewrite,
                         testing::Values("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                         "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("ipag") : std::string("ipaexg");
                         });

} // namespace
