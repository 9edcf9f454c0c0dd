// Real fonts from Debian's packages, read by the editor and by fontTools
// (fonttools_dump.py beside this file): the container and every table the editor
// reads must agree field by field.

#include "testenv.h"

#include "document/kanveldoc.h"
#include "fontfile/fontmessages.h"
#include "platform/bytefile.h"
#include "require.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace {

// An absolute path, so PATH does not decide which interpreter runs. SetUp requires it to exist
// before any dump is started.
const QString kPython = QStringLiteral("/usr/bin/python3");

// One parameter of the suite: a font file and the index of the font inside it. For a file that is
// not a collection the index is 0.
struct FontUnderTest {
    QString path;   // "seed:" names a font of the fuzz seed corpus in the source tree
    int member;

    QString ResolvedPath() const
    {
        // mid(5) drops the five characters of "seed:", so "seed:valid_full.ttf" becomes
        // tests/fuzz/corpus/valid_full.ttf under the source directory. Any other path is used as
        // it stands.
        if (path.startsWith(QLatin1String("seed:")))
            return testenv::SourceDir() + QStringLiteral("/tests/fuzz/corpus/") + path.mid(5);
        return path;
    }
};

// Runs the script on one font and parses the JSON it prints. A process that fails, or output that
// is not JSON, records a failure here and gives an empty object. SetUp takes the empty object as
// the sign to stop.
QJsonObject DumpWithFontTools(const FontUnderTest& font)
{
    // QProcess keeps the two output channels apart by default, so what Python warns about on
    // stderr cannot spoil the JSON on stdout, and it is at hand for the failure message.
    QProcess p;
    p.start(kPython, {testenv::SourceDir() + QStringLiteral("/tests/fontfile/fonttools_dump.py"), font.ResolvedPath(),
                      QString::number(font.member)});
    // The wait is in milliseconds, so two minutes; it also returns false when the interpreter
    // never started. The exit code means something only after a normal exit, hence the order of
    // the checks.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "fontTools failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(p.readAllStandardOutput(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return json.object();
}

// The glyph of a code through the kept format-4 arrays, the way the format defines it.
uint16_t Format4Glyph(const sfnt_cmap_Format4& t, uint32_t code)
{
    // Segments are sorted by end code, so the first one ending at or after the code is the only
    // one that can hold it. If that segment starts after the code, the code lies in a gap and has
    // no glyph.
    for (size_t i = 0; i < t.SegCount(); ++i) {
        if (code > t.endCode[i])
            continue;
        if (code < t.startCode[i])
            return 0;
        const uint16_t rangeOffset = t.idRangeOffsetAndGlyphIdArray[i];
        // With no range offset the glyph is code plus delta, cut to 16 bits. Code 0x41 with delta
        // 0xFFE3 (-29) sums to 0x10024 and gives glyph 0x24, which is 36.
        if (rangeOffset == 0)
            return uint16_t(code + t.idDelta[i]);
        // The range offset counts bytes from its own word, and the glyph ids follow the range
        // offsets in the same array, so half of it is added to i. With 3 segments, i = 1, offset 4
        // and a code 2 past the start, the word is 1 + 2 + 2 = 5, the third glyph id after the
        // offset words 0 to 2.
        const size_t word = i + rangeOffset / 2 + (code - t.startCode[i]);
        // An offset may point past the end of the array; such a code counts as unmapped and
        // nothing is read there.
        if (word >= t.idRangeOffsetAndGlyphIdArray.size())
            return 0;
        const uint16_t g = t.idRangeOffsetAndGlyphIdArray[word];
        // A stored 0 means no glyph and must stay 0. Adding the delta to it would turn a missing
        // glyph into a real one.
        return g == 0 ? 0 : uint16_t(g + t.idDelta[i]);
    }
    return 0;
}

// Every (code, glyph) of the kept format-2 subtable, resolved through its whole-
// subtable words: a high byte with key 0 is a single-byte code through subheader 0.
std::vector<std::pair<uint32_t, uint16_t>> Format2Map(const sfnt_cmap_Format2& t)
{
    std::vector<std::pair<uint32_t, uint16_t>> map;
    // Resolves one low byte through subheader k and returns 0 for no glyph. The at() call throws
    // on a key that names a subheader the table does not have, rather than reading outside the
    // list.
    auto glyph = [&](size_t k, uint32_t low) -> uint16_t {
        const sfnt_cmap_Format2_SubHeader& sh = t.subHeaders.at(k);
        // The subheader covers entryCount bytes from firstCode, the end excluded: first 0x40 with
        // count 0xBD covers 0x40 to 0xFC.
        if (low < sh.firstCode || low >= uint32_t(sh.firstCode) + sh.entryCount)
            return 0;
        // Counted in words from the start of the subtable: 3 of header, 256 keys, 4 for each
        // earlier subheader, then 3 to reach this one's idRangeOffset, from which the offset is
        // measured in bytes. For k = 1, offset 2 and low equal to firstCode this is 3 + 256 + 4 +
        // 3 + 1 = 267, the word right after subheader 1.
        const size_t word = 3 + 256 + 4 * k + 3 + sh.idRangeOffset / 2 + (low - sh.firstCode);
        if (word >= t.words.size() || t.words[word] == 0)
            return 0;
        // The delta is added modulo 65536, and only to a word that is not 0; a 0 has already been
        // returned as no glyph.
        return uint16_t(t.words[word] + sh.idDelta);
    };
    for (uint32_t high = 0; high < 256; ++high) {
        // A key holds the subheader's index times 8, the size of a subheader in bytes, so key 16
        // means subheader 2.
        const size_t k = t.subHeaderKeys[high] / 8;
        if (k == 0) {
            if (const uint16_t g = glyph(0, high))
                map.emplace_back(high, g);
            continue;
        }
        for (uint32_t low = 0; low < 256; ++low) {
            // A two-byte code is built with the high byte on top: 0x81 and 0x40 give 0x8140.
            if (const uint16_t g = glyph(k, low))
                map.emplace_back(high << 8 | low, g);
        }
    }
    // The pairs come in order of high byte, not of code: a single byte 0xA0 is added after 0x8140.
    // The caller must sort before it compares.
    return map;
}

// Expands each group into its codes, the glyph rising by one with the code: a group from 0x20 with
// start glyph 3 maps 0x22 to 5. Codes that come to glyph 0 are left out. Groups that overlap would
// leave a code in the list twice, which shows up as a difference from the expected map.
std::vector<std::pair<uint32_t, uint16_t>> Format12Map(const sfnt_cmap_Format12& t)
{
    std::vector<std::pair<uint32_t, uint16_t>> map;
    for (const sfnt_cmap_Format12_Group& g : t.groups) {
        for (uint32_t c = g.startCharCode; c <= g.endCharCode; ++c) {
            const uint16_t glyph = uint16_t(g.startGlyphID + (c - g.startCharCode));
            if (glyph != 0)
                map.emplace_back(c, glyph);
        }
    }
    std::sort(map.begin(), map.end());
    return map;
}

// Reads the [code, glyph] pairs in the order the script printed them and does not sort. The
// comparisons with == therefore hold only if the script lists codes in ascending order and leaves
// out glyph 0, as the maps built on this side do. A missing "map" key gives an empty list.
std::vector<std::pair<uint32_t, uint16_t>> CodeMapOf(const QJsonObject& subtable)
{
    std::vector<std::pair<uint32_t, uint16_t>> map;
    for (const QJsonValue& entry : subtable[QStringLiteral("map")].toArray()) {
        const QJsonArray pair = entry.toArray();
        map.emplace_back(uint32_t(pair[0].toInteger()), uint16_t(pair[1].toInt()));
    }
    return map;
}

// A missing or non-numeric key is recorded as a failure under its name and then read as 0, so a
// gap in the dump is not mistaken for a zero field. The result has 64 bits because the dates in
// head and the unsigned 32-bit words do not fit an int.
int64_t Int(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o[QLatin1String(key)];
    EXPECT_TRUE(v.isDouble()) << key;
    return v.toInteger();
}

// Holds both readings of one font side by side: SetUp fills m_fontTools from the script and m_doc
// from the editor's reader, and the parts below only compare them. A fatal failure in SetUp keeps
// the test body from running, so the parts can rely on both being filled.
class RealFont : public testing::TestWithParam<FontUnderTest> {
protected:
    void SetUp() override
    {
        // Both files are checked first, so a missing package is reported as that and not as a
        // failed dump.
        KV_REQUIRE(QFileInfo::exists(GetParam().ResolvedPath())) << "not installed: " << GetParam().ResolvedPath().toStdString();
        KV_REQUIRE(QFileInfo::exists(kPython)) << "no " << kPython.toStdString();
        m_bytes = ReadWholeFile(GetParam().ResolvedPath());
        m_fontTools = DumpWithFontTools(GetParam());
        ASSERT_FALSE(m_fontTools.isEmpty());
        // The span points into m_bytes and owns nothing, so the array must outlive the reader and
        // stay unchanged while it is in use.
        const BinaryReader file(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(m_bytes.constData()),
                                                         size_t(m_bytes.size())));
        // An empty string is the reader's success value; otherwise the returned message appears in
        // the failure.
        ASSERT_EQ(m_doc.ReadFontImage(file, GetParam().member, false), QString());
    }

    // A table missing from the dump gives an empty object, and the parts use isEmpty() on it to
    // tell whether the font has the table at all.
    QJsonObject Table(const char* tag) const { return m_fontTools[QLatin1String(tag)].toObject(); }

public:
    // One part of the comparison each; fontTools runs once per font.
    void ContainerMatches();
    // The parts are public because the test names them as &RealFont::..., and a class derived from
    // RealFont may not form such a pointer to a protected member. They return void because the
    // ASSERT macros leave the function with a plain return.
    void FixedTablesMatch();
    void OS2AndNameRecordsMatch();
    void LocaAndMetricsMatch();
    void CmapSubtablesMatch();
    void GsubListsAndVerticalPairsMatch();

    QByteArray m_bytes;
    QJsonObject m_fontTools;
    CKanvelDoc m_doc;
};

void RealFont::ContainerMatches()
{
    const QJsonObject ttc = Table("ttc");
    // The script's "ttc" object is empty for a single font, so the flag is checked both ways.
    EXPECT_EQ(m_doc.m_bIsCollection, ttc.isEmpty() ? 0 : 1);
    if (!ttc.isEmpty()) {
        EXPECT_EQ(m_doc.m_ttcHeader.numFonts, uint32_t(Int(ttc, "numFonts")));
        const QJsonArray offsets = ttc[QStringLiteral("offsets")].toArray();
        // Fatal, because the loop after it indexes our list by the length of theirs.
        ASSERT_EQ(m_doc.m_ttcHeader.offsets.size(), size_t(offsets.size()));
        for (qsizetype i = 0; i < offsets.size(); ++i)
            EXPECT_EQ(m_doc.m_ttcHeader.offsets[size_t(i)], uint32_t(offsets[i].toInteger()));
        EXPECT_EQ(m_doc.m_nChosenFont, GetParam().member);
    }
    const QJsonObject ot = Table("offsetTable");
    EXPECT_EQ(m_doc.m_offsetTable.sfntVersion, uint32_t(Int(ot, "sfntVersion")));
    EXPECT_EQ(m_doc.m_offsetTable.numTables, Int(ot, "numTables"));
    EXPECT_EQ(m_doc.m_offsetTable.searchRange, Int(ot, "searchRange"));
    EXPECT_EQ(m_doc.m_offsetTable.entrySelector, Int(ot, "entrySelector"));
    EXPECT_EQ(m_doc.m_offsetTable.rangeShift, Int(ot, "rangeShift"));

    // fontTools lists the records by offset; the directory copy keeps file order.
    const QJsonArray directory = m_fontTools[QStringLiteral("directory")].toArray();
    ASSERT_EQ(directory.size(), m_doc.m_offsetTable.numTables);
    // Keying both sides by tag makes the comparison independent of record order. The count was
    // compared before, since a repeated tag would fold into one entry here.
    std::map<QString, std::tuple<uint32_t, uint32_t, uint32_t>> expected;
    for (const QJsonValue& v : directory) {
        const QJsonObject e = v.toObject();
        expected[e[QStringLiteral("tag")].toString()] = {uint32_t(Int(e, "checkSum")), uint32_t(Int(e, "offset")),
                                                          uint32_t(Int(e, "length"))};
    }
    std::map<QString, std::tuple<uint32_t, uint32_t, uint32_t>> ours;
    for (size_t i = 0; i < m_doc.m_offsetTable.numTables; ++i) {
        const sfnt_TableRecord& r = m_doc.m_tableDirectory[i];
        ours[TagToString(r.TagValue())] = {r.checkSum, r.offset, r.length};
    }
    EXPECT_EQ(ours, expected);
    for (size_t s = 0; s < kSlotTags.size(); ++s) {
        const QString tag = TagToString(kSlotTags[s]);
        // A slot holds the index of its table's record in the directory, or a negative number when
        // the font lacks the table. Presence must agree with fontTools in both directions, and a
        // filled slot must lead to a record with its own tag.
        const int32_t index = m_doc.m_nTableSlots[s];
        EXPECT_EQ(index >= 0, expected.count(tag) == 1) << tag.toStdString();
        if (index >= 0) {
            EXPECT_EQ(m_doc.m_tableDirectory[size_t(index)].TagValue(), kSlotTags[s]);
        }
    }
}

// Only non-fatal checks are used, so one run shows each field that differs, not just the first.
void RealFont::FixedTablesMatch()
{
    const QJsonObject head = Table("head");
    const sfnt_head& h = m_doc.m_head;
    EXPECT_EQ(h.checkSumAdjustment, uint32_t(Int(head, "checkSumAdjustment")));
    EXPECT_EQ(h.magicNumber, uint32_t(Int(head, "magicNumber")));
    EXPECT_EQ(h.flags, Int(head, "flags"));
    EXPECT_EQ(h.unitsPerEm, Int(head, "unitsPerEm"));
    EXPECT_EQ(h.created, Int(head, "created"));
    EXPECT_EQ(h.modified, Int(head, "modified"));
    EXPECT_EQ(h.xMin, Int(head, "xMin"));
    EXPECT_EQ(h.yMin, Int(head, "yMin"));
    EXPECT_EQ(h.xMax, Int(head, "xMax"));
    EXPECT_EQ(h.yMax, Int(head, "yMax"));
    EXPECT_EQ(h.macStyle, Int(head, "macStyle"));
    EXPECT_EQ(h.lowestRecPPEM, Int(head, "lowestRecPPEM"));
    EXPECT_EQ(h.fontDirectionHint, Int(head, "fontDirectionHint"));
    EXPECT_EQ(h.indexToLocFormat, Int(head, "indexToLocFormat"));
    EXPECT_EQ(h.glyphDataFormat, Int(head, "glyphDataFormat"));
    // The revision is a 16.16 fixed-point number, whose steps are 1/65536, about 0.000015. The
    // tolerance is far smaller, so it absorbs rounding in the JSON text but not a different value.
    EXPECT_NEAR(m_doc.m_dDataVersion, head[QStringLiteral("fontRevision")].toDouble(), 1e-9);

    const QJsonObject maxp = Table("maxp");
    const sfnt_maxp& m = m_doc.m_maxp;
    EXPECT_EQ(m.version, uint32_t(Int(maxp, "version")));
    // Int fails on a missing key, so the dump has to supply each of these fields, not only the
    // glyph count.
    const std::pair<const char*, uint16_t> maxpFields[] = {
        {"numGlyphs", m.numGlyphs}, {"maxPoints", m.maxPoints}, {"maxContours", m.maxContours},
        {"maxCompositePoints", m.maxCompositePoints}, {"maxCompositeContours", m.maxCompositeContours},
        {"maxZones", m.maxZones}, {"maxTwilightPoints", m.maxTwilightPoints}, {"maxStorage", m.maxStorage},
        {"maxFunctionDefs", m.maxFunctionDefs}, {"maxInstructionDefs", m.maxInstructionDefs},
        {"maxStackElements", m.maxStackElements}, {"maxSizeOfInstructions", m.maxSizeOfInstructions},
        {"maxComponentElements", m.maxComponentElements}, {"maxComponentDepth", m.maxComponentDepth}};
    for (const auto& [name, value] : maxpFields)
        EXPECT_EQ(value, Int(maxp, name)) << name;

    const QJsonObject hhea = Table("hhea");
    const sfnt_hhea& hh = m_doc.m_hhea;
    EXPECT_EQ(hh.version, uint32_t(Int(hhea, "version")));
    // The names on the left are the script's keys, which differ from the struct's in places, such
    // as ascent for ascender. An int holds the signed and the unsigned 16-bit fields alike without
    // changing them.
    const std::pair<const char*, int> hheaFields[] = {
        {"ascent", hh.ascender}, {"descent", hh.descender}, {"lineGap", hh.lineGap},
        {"advanceWidthMax", hh.advanceWidthMax}, {"minLeftSideBearing", hh.minLeftSideBearing},
        {"minRightSideBearing", hh.minRightSideBearing}, {"xMaxExtent", hh.xMaxExtent},
        {"caretSlopeRise", hh.caretSlopeRise}, {"caretSlopeRun", hh.caretSlopeRun}, {"caretOffset", hh.caretOffset},
        {"reserved0", hh.reserved[0]}, {"reserved1", hh.reserved[1]}, {"reserved2", hh.reserved[2]},
        {"reserved3", hh.reserved[3]}, {"metricDataFormat", hh.metricDataFormat},
        {"numberOfHMetrics", hh.numberOfHMetrics}};
    for (const auto& [name, value] : hheaFields)
        EXPECT_EQ(value, Int(hhea, name)) << name;

    const QJsonObject vhea = Table("vhea");
    // A vertical header is optional; the editor and fontTools must agree on whether it is there
    // before any field is compared.
    EXPECT_EQ(m_doc.HasTable(kSlotVhea), !vhea.isEmpty());
    if (!vhea.isEmpty()) {
        const sfnt_vhea& v = m_doc.m_vhea;
        EXPECT_EQ(v.version, uint32_t(Int(vhea, "version")));
        // The reserved keys count from 1 here but from 0 in hhea, so reserved1 goes with
        // reserved[0].
        const std::pair<const char*, int> vheaFields[] = {
            {"ascent", v.vertTypoAscender}, {"descent", v.vertTypoDescender}, {"lineGap", v.vertTypoLineGap},
            {"advanceHeightMax", v.advanceHeightMax}, {"minTopSideBearing", v.minTopSideBearing},
            {"minBottomSideBearing", v.minBottomSideBearing}, {"yMaxExtent", v.yMaxExtent},
            {"caretSlopeRise", v.caretSlopeRise}, {"caretSlopeRun", v.caretSlopeRun}, {"caretOffset", v.caretOffset},
            {"reserved1", v.reserved[0]}, {"reserved2", v.reserved[1]}, {"reserved3", v.reserved[2]},
            {"reserved4", v.reserved[3]}, {"metricDataFormat", v.metricDataFormat},
            {"numberOfVMetrics", v.numOfLongVerMetrics}};
        for (const auto& [name, value] : vheaFields)
            EXPECT_EQ(value, Int(vhea, name)) << name;
    }

    const QJsonObject post = Table("post");
    const sfnt_post& p = m_doc.m_post;
    // Both values are 16.16 fixed-point. The cast to a signed type keeps negative angles right:
    // 0xFFF40000 becomes -12.0 and not a large positive number.
    EXPECT_DOUBLE_EQ(FixedToDouble(int32_t(p.version)), post[QStringLiteral("formatType")].toDouble());
    EXPECT_DOUBLE_EQ(FixedToDouble(int32_t(p.italicAngle)), post[QStringLiteral("italicAngle")].toDouble());
    EXPECT_EQ(p.underlinePosition, Int(post, "underlinePosition"));
    EXPECT_EQ(p.underlineThickness, Int(post, "underlineThickness"));
    EXPECT_EQ(p.isFixedPitch, uint32_t(Int(post, "isFixedPitch")));
    EXPECT_EQ(p.minMemType42, uint32_t(Int(post, "minMemType42")));
    EXPECT_EQ(p.maxMemType42, uint32_t(Int(post, "maxMemType42")));
    EXPECT_EQ(p.minMemType1, uint32_t(Int(post, "minMemType1")));
    EXPECT_EQ(p.maxMemType1, uint32_t(Int(post, "maxMemType1")));
}

void RealFont::OS2AndNameRecordsMatch()
{
    const QJsonObject os2 = Table("OS/2");
    const sfnt_OS2& o = m_doc.m_os2;
    // A vector, since later versions of the table append fields to it. The values are 64-bit
    // because the Unicode-range words use all 32 bits, and one with the top bit set would turn
    // negative in an int.
    std::vector<std::pair<const char*, int64_t>> fields = {
        {"version", o.version}, {"xAvgCharWidth", o.xAvgCharWidth}, {"usWeightClass", o.usWeightClass},
        {"usWidthClass", o.usWidthClass}, {"fsType", o.fsType}, {"ySubscriptXSize", o.ySubscriptXSize},
        {"ySubscriptYSize", o.ySubscriptYSize}, {"ySubscriptXOffset", o.ySubscriptXOffset},
        {"ySubscriptYOffset", o.ySubscriptYOffset}, {"ySuperscriptXSize", o.ySuperscriptXSize},
        {"ySuperscriptYSize", o.ySuperscriptYSize}, {"ySuperscriptXOffset", o.ySuperscriptXOffset},
        {"ySuperscriptYOffset", o.ySuperscriptYOffset}, {"yStrikeoutSize", o.yStrikeoutSize},
        {"yStrikeoutPosition", o.yStrikeoutPosition}, {"sFamilyClass", o.sFamilyClass},
        {"ulUnicodeRange1", o.ulUnicodeRange1}, {"ulUnicodeRange2", o.ulUnicodeRange2},
        {"ulUnicodeRange3", o.ulUnicodeRange3}, {"ulUnicodeRange4", o.ulUnicodeRange4},
        {"fsSelection", o.fsSelection}, {"usFirstCharIndex", o.usFirstCharIndex},
        {"usLastCharIndex", o.usLastCharIndex}, {"sTypoAscender", o.sTypoAscender},
        {"sTypoDescender", o.sTypoDescender}, {"sTypoLineGap", o.sTypoLineGap}, {"usWinAscent", o.usWinAscent},
        {"usWinDescent", o.usWinDescent}};
    // A version 0 table ends before the code page ranges, so the dump is not asked for them and
    // the editor's field must have stayed 0.
    if (o.version >= 1) {
        fields.insert(fields.end(), {{"ulCodePageRange1", o.ulCodePageRange1}, {"ulCodePageRange2", o.ulCodePageRange2}});
    } else {
        EXPECT_EQ(o.ulCodePageRange1, 0u);
    }
    if (o.version >= 2) {
        // These five fields exist from version 2 on; for an older table Int would fail on the
        // missing keys.
        fields.insert(fields.end(), {{"sxHeight", o.sxHeight}, {"sCapHeight", o.sCapHeight},
                                     {"usDefaultChar", o.usDefaultChar}, {"usBreakChar", o.usBreakChar},
                                     {"usMaxContext", o.usMaxContext}});
    }
    for (const auto& [name, value] : fields)
        EXPECT_EQ(value, Int(os2, name)) << name;
    const QJsonArray panose = os2[QStringLiteral("panose")].toArray();
    ASSERT_EQ(panose.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(o.panose[size_t(i)], panose[i].toInt()) << "panose " << i;
    const QJsonArray vendor = os2[QStringLiteral("achVendID")].toArray();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(o.achVendID[size_t(i)], vendor[i].toInt());
    // Ascent and descent as the editor derives them.
    const bool typo = o.sTypoAscender != 0;
    // The typographic ascender alone decides the source of both numbers. With 880 and -120 the
    // results are 880 and 120; with an ascender of 0 both come from hhea, even if the typographic
    // descender is not 0. The descent is kept as a positive number.
    EXPECT_EQ(m_doc.m_nAscent, typo ? o.sTypoAscender : m_doc.m_hhea.ascender);
    EXPECT_EQ(m_doc.m_nDescent, std::abs(typo ? o.sTypoDescender : m_doc.m_hhea.descender));
    // The fourth PANOSE digit alone sets the flag: 9 gives 1, any other value 0. The isFixedPitch
    // field of post plays no part.
    EXPECT_EQ(m_doc.m_bMonospaced, o.panose[3] == 9 ? 1 : 0);

    const QJsonArray names = m_fontTools[QStringLiteral("name")].toArray();
    // Records and strings are parallel lists, string i belonging to record i, so both must have
    // the full length before the loop indexes them.
    ASSERT_EQ(m_doc.m_name.nameRecords.size(), size_t(names.size()));
    ASSERT_EQ(m_doc.m_name.strings.size(), size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QJsonObject n = names[i].toObject();
        const sfnt_NameRecord& r = m_doc.m_name.nameRecords[size_t(i)];
        EXPECT_EQ(r.platformID, Int(n, "platformID"));
        EXPECT_EQ(r.encodingID, Int(n, "encodingID"));
        EXPECT_EQ(r.languageID, Int(n, "languageID"));
        EXPECT_EQ(r.nameID, Int(n, "nameID"));
        // The raw bytes are compared as hex text, so no text decoding can hide a difference: the
        // bytes 00 41 are "0041". toHex writes lower-case digits, and the script has to do the
        // same.
        EXPECT_EQ(m_doc.m_name.strings[size_t(i)].toHex(), n[QStringLiteral("bytes")].toString().toLatin1()) << i;
    }
}

void RealFont::LocaAndMetricsMatch()
{
    const uint16_t numGlyphs = m_doc.m_maxp.numGlyphs;
    const QJsonArray loca = m_fontTools[QStringLiteral("loca")].toArray();
    // The table has one entry more than there are glyphs, since each glyph's data ends where the
    // next one's starts.
    ASSERT_EQ(m_doc.m_loca.offsets.size(), size_t(numGlyphs) + 1);
    ASSERT_EQ(size_t(loca.size()), m_doc.m_loca.offsets.size());
    // The short format stores half the byte offset, while the script gives full byte offsets: a
    // short entry of 50 stands for 100. The product is taken in 64 bits so that it cannot wrap.
    const uint32_t unit = m_doc.m_loca.longFormat ? 1 : 2;
    for (qsizetype i = 0; i < loca.size(); ++i)
        ASSERT_EQ(int64_t(m_doc.m_loca.offsets[size_t(i)]) * unit, loca[i].toInteger()) << "glyph " << i;

    // Serves hmtx and vmtx alike; pairAt returns advance and bearing for a glyph among the first
    // longCount. A failed ASSERT inside leaves only this lambda, so vmtx is still compared after
    // hmtx has failed.
    auto compare = [&](const char* key, auto pairAt, size_t longCount, const std::vector<int16_t>& trailing) {
        const QJsonArray metrics = m_fontTools[QLatin1String(key)].toArray();
        ASSERT_EQ(size_t(metrics.size()), size_t(numGlyphs)) << key;
        // Glyphs past the full pairs store a bearing only: with 5 glyphs and 3 pairs there are 2
        // trailing bearings, and glyph 4 reads trailing[1].
        EXPECT_EQ(trailing.size(), longCount < numGlyphs ? numGlyphs - longCount : 0u) << key;
        for (size_t g = 0; g < numGlyphs; ++g) {
            const QJsonArray m = metrics[qsizetype(g)].toArray();
            if (g < longCount) {
                const auto [advance, bearing] = pairAt(g);
                ASSERT_EQ(advance, m[0].toInt()) << key << " glyph " << g;
                ASSERT_EQ(bearing, m[1].toInt()) << key << " glyph " << g;
            } else {
                // Only the bearing is compared here, because the table stores no advance of its
                // own for these glyphs.
                ASSERT_EQ(trailing[g - longCount], m[1].toInt()) << key << " glyph " << g;
            }
        }
    };
    const sfnt_hmtx& h = m_doc.m_hmtx;
    ASSERT_EQ(h.hMetrics.size(), m_doc.m_hhea.numberOfHMetrics);
    compare("hmtx", [&](size_t g) { return std::pair<int, int>(h.hMetrics[g].advanceWidth, h.hMetrics[g].lsb); },
            h.hMetrics.size(), h.leftSideBearings);
    if (m_fontTools.contains(QStringLiteral("vmtx"))) {
        const sfnt_vmtx& v = m_doc.m_vmtx;
        // The count of full pairs is not in vmtx itself but in vhea, just as hhea gives it for
        // hmtx.
        ASSERT_EQ(v.vMetrics.size(), m_doc.m_vhea.numOfLongVerMetrics);
        compare("vmtx",
                [&](size_t g) { return std::pair<int, int>(v.vMetrics[g].advanceHeight, v.vMetrics[g].topSideBearing); },
                v.vMetrics.size(), v.topSideBearings);
    } else {
        EXPECT_TRUE(m_doc.m_vmtx.vMetrics.empty());
    }
}

void RealFont::CmapSubtablesMatch()
{
    const QJsonArray subtables = m_fontTools[QStringLiteral("cmap")].toArray();
    const sfnt_cmap& cmap = m_doc.m_cmap;
    // The editor takes at most ten encoding records, so a font with more is compared on its first
    // ten, here and in the loop that works out the kept subtables.
    ASSERT_EQ(cmap.encodingRecords.size(), size_t(std::min<qsizetype>(subtables.size(), 10)));
    for (size_t j = 0; j < cmap.encodingRecords.size(); ++j) {
        const QJsonObject s = subtables[qsizetype(j)].toObject();
        EXPECT_EQ(cmap.encodingRecords[j].platformID, Int(s, "platformID"));
        EXPECT_EQ(cmap.encodingRecords[j].encodingID, Int(s, "encodingID"));
    }
    // Which subtable of each format the editor keeps: the last of formats 0, 2, 12
    // and 14; for format 4 the last (3,1) one, else by its rule.
    std::map<int, int> lastOfFormat;
    // -1 means that no format 4 subtable has been kept so far, the same value the record fields
    // hold for a format the font lacks.
    int expected4 = -1;
    for (qsizetype j = 0; j < subtables.size() && j < 10; ++j) {
        const QJsonObject s = subtables[j].toObject();
        const int format = s[QStringLiteral("format")].toInt();
        lastOfFormat[format] = int(j);
        if (format == 4) {
            // Replays the editor's choice record by record: the probe is put in the state the
            // reader has before record j, with the format 4 subtable kept so far, and is asked
            // whether j replaces it. The rule is the editor's own KeepsFormat4, so this checks
            // that the reader applies it in order, not the rule itself.
            sfnt_cmap probe;
            probe.encodingRecords = cmap.encodingRecords;
            probe.hasFormat4 = expected4 >= 0;
            probe.format4Record = expected4;
            if (probe.KeepsFormat4(cmap.encodingRecords[size_t(j)]))
                expected4 = int(j);
        }
    }
    auto last = [&](int format) { return lastOfFormat.count(format) ? lastOfFormat[format] : -1; };
    EXPECT_EQ(cmap.format0Record, last(0));
    EXPECT_EQ(cmap.format2Record, last(2));
    EXPECT_EQ(cmap.format4Record, expected4);
    EXPECT_EQ(cmap.format12Record, last(12));
    EXPECT_EQ(cmap.format14Record, last(14));

    if (cmap.hasFormat0) {
        const auto expected = CodeMapOf(subtables[cmap.format0Record].toObject());
        std::vector<std::pair<uint32_t, uint16_t>> ours;
        for (uint32_t c = 0; c < 256; ++c) {
            // Code to glyph 0 is no mapping, so it is left out, as in the other maps.
            if (const uint8_t g = cmap.format0.glyphIdArray[c])
                ours.emplace_back(c, g);
        }
        EXPECT_TRUE(ours == expected) << "format 0 maps differ";
    }
    if (cmap.hasFormat4) {
        const auto expected = CodeMapOf(subtables[cmap.format4Record].toObject());
        std::vector<std::pair<uint32_t, uint16_t>> ours;
        // The counter has 32 bits because a 16-bit one would wrap at 0xFFFF and never end the
        // loop.
        for (uint32_t c = 0; c <= 0xFFFF; ++c) {
            if (const uint16_t g = Format4Glyph(cmap.format4, c))
                ours.emplace_back(c, g);
        }
        // The sizes are compared on their own to put two readable counts in the message; the maps
        // go through EXPECT_TRUE, which keeps the long lists of pairs out of it.
        EXPECT_EQ(ours.size(), expected.size());
        EXPECT_TRUE(ours == expected) << "format 4 maps differ";
        // The table's own lookup (by halving unless an inner end code forbids it)
        // agrees below the closing code.
        const bool inner = cmap.format4.HasInnerEndCode();
        // Stops before 0xFFFF, the code that closes the segment list, where the two lookups need
        // not agree.
        for (uint32_t c = 0; c < 0xFFFF; ++c) {
            const uint16_t g = cmap.format4.Lookup(c, inner);
            // Lookup has a separate value for an unmapped code, while Format4Glyph answers 0 for
            // it, so kNoGlyph is turned into 0 before the two are compared.
            ASSERT_EQ(g == sfnt_cmap_Format4::kNoGlyph ? 0 : g, Format4Glyph(cmap.format4, c)) << std::hex << c;
        }
    }
    if (cmap.hasFormat2) {
        const auto expected = CodeMapOf(subtables[cmap.format2Record].toObject());
        auto ours = Format2Map(cmap.format2);
        std::sort(ours.begin(), ours.end());
        EXPECT_EQ(ours.size(), expected.size());
        EXPECT_TRUE(ours == expected) << "format 2 maps differ";
        // The table's own walk reaches the same codes.
        std::vector<std::pair<uint32_t, uint16_t>> walked;
        // The walk may also hand over codes without a glyph, as kNoGlyph or 0; both are dropped to
        // match the expected list.
        cmap.format2.ForEachMapping([&](uint32_t code, uint16_t glyph) {
            if (glyph != sfnt_cmap_Format2::kNoGlyph && glyph != 0)
                walked.emplace_back(code, glyph);
        });
        std::sort(walked.begin(), walked.end());
        EXPECT_TRUE(walked == expected) << "format 2 walks differ";
    }
    if (cmap.hasFormat12) {
        const auto expected = CodeMapOf(subtables[cmap.format12Record].toObject());
        EXPECT_TRUE(Format12Map(cmap.format12) == expected) << "format 12 maps differ";
        // Lookup is tried on the mapped codes only; the check after the loop covers a miss.
        for (const auto& [code, glyph] : expected)
            ASSERT_EQ(cmap.format12.Lookup(code), glyph) << std::hex << code;
        // 0x110000 is the first value past the last Unicode code point, so no group should hold
        // it, and Lookup answers 0xFFFF for no glyph.
        EXPECT_EQ(cmap.format12.Lookup(0x10FFFF + 1), 0xFFFF);
    }
    if (cmap.hasFormat14) {
        // Each triple is selector, character, glyph. A default sequence uses the character's
        // ordinary cmap glyph, so it has -1 in the third place, which no glyph id can equal.
        std::vector<std::tuple<int64_t, int64_t, int64_t>> expected;
        for (const QJsonValue& v : subtables[cmap.format14Record].toObject()[QStringLiteral("uvs")].toArray()) {
            const QJsonArray a = v.toArray();
            expected.emplace_back(a[0].toInteger(), a[1].toInteger(), a[2].toInteger());
        }
        std::vector<std::tuple<int64_t, int64_t, int64_t>> ours;
        for (const auto& r : cmap.format14.records) {
            for (const auto& range : r.defaultUVS) {
                // additionalCount does not include the first character, hence <=: a start of
                // 0x4E00 with count 2 gives 0x4E00, 0x4E01 and 0x4E02.
                for (uint32_t k = 0; k <= range.additionalCount; ++k)
                    ours.emplace_back(r.varSelector, range.startUnicodeValue + k, -1);
            }
            for (const auto& m : r.nonDefaultUVS)
                ours.emplace_back(r.varSelector, m.unicodeValue, m.glyphID);
        }
        // For each selector the default sequences were added before the others, so the list is not
        // in character order until it is sorted; the script's list is taken as it comes.
        std::sort(ours.begin(), ours.end());
        EXPECT_EQ(ours.size(), expected.size());
        EXPECT_TRUE(ours == expected) << "format 14 sequences differ";
    }
}

void RealFont::GsubListsAndVerticalPairsMatch()
{
    const QJsonObject gsub = Table("GSUB");
    // Without a GSUB table the dump's object is empty, so the lists below are expected to be empty
    // too.
    ASSERT_EQ(m_doc.HasTable(kSlotGSUB), !gsub.isEmpty());
    const LMT_LayoutTable& g = m_doc.m_gsub;
    // The four tag bytes have no terminating zero, so the length must be passed.
    auto tag = [](const std::array<uint8_t, 4>& t) { return QString::fromLatin1(reinterpret_cast<const char*>(t.data()), 4); };
    const QJsonArray scripts = gsub[QStringLiteral("scripts")].toArray();
    ASSERT_EQ(g.scriptRecords.size(), size_t(scripts.size()));
    for (qsizetype i = 0; i < scripts.size(); ++i)
        EXPECT_EQ(tag(g.scriptRecords[size_t(i)].scriptTag), scripts[i].toString());
    const QJsonArray features = gsub[QStringLiteral("features")].toArray();
    ASSERT_EQ(g.featureRecords.size(), size_t(features.size()));
    for (qsizetype i = 0; i < features.size(); ++i)
        EXPECT_EQ(tag(g.featureRecords[size_t(i)].featureTag), features[i].toString());
    const QJsonArray lookupTypes = gsub[QStringLiteral("lookupTypes")].toArray();
    ASSERT_EQ(g.lookups.size(), size_t(lookupTypes.size()));
    for (qsizetype i = 0; i < lookupTypes.size(); ++i)
        EXPECT_EQ(g.lookups[size_t(i)].lookupType, lookupTypes[i].toInt());

    std::vector<std::pair<int, int>> expected;
    for (const QJsonValue& v : gsub[QStringLiteral("vertPairs")].toArray())
        expected.emplace_back(v.toArray()[0].toInt(), v.toArray()[1].toInt());
    // The pairs are compared in the order the editor holds them, without sorting, so a different
    // order or a repeated pair fails as well as a wrong glyph.
    std::vector<std::pair<int, int>> ours;
    for (const CLMT_vert& v : g.vertPairs)
        ours.emplace_back(v.glyph, v.vertGlyph);
    EXPECT_EQ(ours, expected);
}

// Calls the parts in turn through member pointers. A fatal failure returns only from the part it
// happens in, so the later tables are still compared, and the trace adds the part's name to each
// failure message.
TEST_P(RealFont, ReadsAsFontToolsDoes)
{
    const std::pair<const char*, void (RealFont::*)()> parts[] = {
        {"container", &RealFont::ContainerMatches},
        {"head, maxp, hhea, vhea, post", &RealFont::FixedTablesMatch},
        {"OS/2 and name", &RealFont::OS2AndNameRecordsMatch},
        {"loca, hmtx, vmtx", &RealFont::LocaAndMetricsMatch},
        {"cmap", &RealFont::CmapSubtablesMatch},
        {"GSUB", &RealFont::GsubListsAndVerticalPairsMatch},
    };
    for (const auto& [what, part] : parts) {
        SCOPED_TRACE(what);
        (this->*part)();
    }
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FontUnderTest. Without it a parameter would be printed as raw bytes.
void PrintTo(const FontUnderTest& font, std::ostream* os)
{
    *os << font.ResolvedPath().toStdString() << " #" << font.member;
}

// Member 2 of the same collection is a test of its own, which checks that the index is honoured.
// The "seed:" names are stored as written and resolved when used.
const FontUnderTest kFonts[] = {
    {QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"), 0},
    {QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf"), 0},
    {QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"), 0},
    {QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"), 2},
    // Small fonts with what the Debian fonts lack: cmap formats 0 and 2 beside 4, 12
    // and 14, OS/2 versions 0, 1 and 5, a long loca, a second collection member.
    {QStringLiteral("seed:valid_full.ttf"), 0},
    {QStringLiteral("seed:valid_plain_os2v0.ttf"), 0},
    {QStringLiteral("seed:valid_long_loca_os2v1.ttf"), 0},
    {QStringLiteral("seed:valid_os2v5.ttf"), 0},
    {QStringLiteral("seed:valid_collection.ttc"), 1},
};

// GoogleTest allows only letters, digits and underscores in these names and wants them unique.
// wqy-zenhei.ttc with member 2 becomes wqy_zenhei_2, the member keeping it apart from
// wqy_zenhei_0. A font whose base name holds a space or dot needs another replacement here.
INSTANTIATE_TEST_SUITE_P(Fonts, RealFont, testing::ValuesIn(kFonts), [](const testing::TestParamInfo<FontUnderTest>& info) {
    QString name = QFileInfo(info.param.ResolvedPath()).completeBaseName() + QStringLiteral("_") + QString::number(info.param.member);
    name.replace(u'-', u'_');
    return name.toStdString();
});

} // namespace

// A collection of PostScript-flavoured fonts: recognised as a collection, its
// member's directory read, and refused for lack of glyf with CFF present.
TEST(RealFontRefusal, NotoCjkCollectionIsPostScriptFlavoured)
{
    const QString path = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
    KV_REQUIRE(QFileInfo::exists(path)) << "not installed";
    const QByteArray bytes = ReadWholeFile(path);
    const BinaryReader file(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
    // Two members show that the refusal does not depend on picking the first font. The check below
    // for more than 3 fonts confirms that index 3 exists.
    for (int member : {0, 3}) {
        // A fresh document for each member, so nothing left from the first read can satisfy the
        // checks of the second.
        CKanvelDoc doc;
        // The exact message is compared, so a refusal for another reason does not pass. The checks
        // after it show that the header and directory stay filled in although the read was
        // refused.
        EXPECT_EQ(doc.ReadFontImage(file, member, false), fontmsg::PostScriptOpenType());
        EXPECT_EQ(doc.m_bIsCollection, 1);
        EXPECT_GT(doc.m_ttcHeader.numFonts, 3u);
        EXPECT_EQ(doc.m_offsetTable.sfntVersion, kTagOtto);
        EXPECT_GE(doc.SlotIndex(kSlotCFF), 0);
        EXPECT_EQ(doc.SlotIndex(kSlotGlyf), -1);
    }
}
