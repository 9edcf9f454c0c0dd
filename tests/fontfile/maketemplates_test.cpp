// The template fonts generated at build time (tools/maketemplates into <build>/System):
// each passes ots-sanitize, loads in fontTools with its checksums checked
// (maketemplates_check.py), has the properties new and gaiji fonts rely on, and
// opens through the program's own reader as the font kind it stands for.

#include "fakehost.h"
#include "fontwritechecks.h"
#include "testenv.h"

#include "document/kanveldoc.h"
#include "document/templatefonts.h"
#include "document/verticalforms.h"
#include "fontfile/defaulttables.h"
#include "require.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace {

// The arguments that name one template, passed as they are to TemplateFontFileName. Kind 0 is
// checked as Japanese, 1 as Western and 2 as symbol. Gaiji templates are kind 0 as well, so code
// that branches on the kind has to look at gaiji first.
struct TemplateCase {
    int32_t fontKind;
    bool fixedPitch;
    bool ivs;
    bool gaiji;
    uint16_t em;
};

// The file name serves as the description, so a test instance can be traced to the file it checks.
std::string Describe(const TemplateCase& c)
{
    return TemplateFontFileName(c.fontKind, c.fixedPitch, c.ivs, c.gaiji, c.em).toStdString();
}

// The first square of each em, as the new-font rules give it: (x0, y0, side), large
// for Japanese and gaiji fonts, small for Western and symbol fonts.
struct Square {
    // The lower-left corner and the edge length, in font units.
    int x0, y0, side;
};
Square ExpectedSquare(uint16_t em, bool large)
{
    // Written out as numbers because the sizes do not scale exactly: the small side is 27 at em
    // 256 but 55 at em 512. at() throws for an em with no row, so a template with a new em needs a
    // row here.
    const std::map<uint16_t, std::pair<Square, Square>> table = {
        {256, {{50, 78, 27}, {100, 64, 55}}},      {512, {{100, 156, 55}, {201, 129, 110}}},
        {1024, {{201, 313, 110}, {402, 258, 220}}}, {2048, {{402, 626, 220}, {804, 516, 440}}},
        {4096, {{804, 1252, 440}, {1608, 1032, 880}}}};
    const auto& pair = table.at(em);
    return large ? pair.second : pair.first;
}

std::vector<uint8_t> ReadAll(const QString& path)
{
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    return {bytes.begin(), bytes.end()};
}

// T is the element type of the table compared: uint8_t for raw programs, int16_t for the signed
// cvt values. A key missing from the JSON gives an empty vector, which then fails the comparison
// with a default table.
template <typename T>
std::vector<T> IntArray(const QJsonValue& v)
{
    std::vector<T> out;
    for (const QJsonValue& x : v.toArray())
        out.push_back(T(x.toInteger()));
    return out;
}

// The code → glyph map of the cmap subtable with this platform and encoding.
std::map<uint32_t, int> CmapOf(const QJsonObject& font, int platform, int encoding, int format)
{
    std::map<uint32_t, int> map;
    for (const QJsonValue& v : font[QStringLiteral("cmap")].toArray()) {
        const QJsonObject sub = v.toObject();
        // The format is matched too, so a subtable of another format under the same platform and
        // encoding is left out. If nothing matches, the result is empty.
        if (sub[QStringLiteral("platformID")].toInt() != platform || sub[QStringLiteral("encodingID")].toInt() != encoding
            || sub[QStringLiteral("format")].toInt() != format)
            continue;
        const QJsonObject m = sub[QStringLiteral("map")].toObject();
        // JSON keys are strings, here decimal codes. The conversion to numbers makes the map sort
        // by value, and callers rely on that when they take begin() and rbegin() as the lowest and
        // highest code.
        for (auto it = m.begin(); it != m.end(); ++it)
            map[it.key().toUInt()] = it.value().toInt();
    }
    return map;
}

class TemplateFonts : public ::testing::TestWithParam<TemplateCase> {};

// Runs in three stages: the external checkers on the file, then the JSON that
// maketemplates_check.py prints about its tables, then the program's own reader. ASSERT is used
// where later steps need the result, EXPECT where the remaining checks still tell something.
TEST_P(TemplateFonts, PassCheckersAndHoldWhatNewFontsRelyOn)
{
    const TemplateCase& c = GetParam();
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize missing";
    const QString name = TemplateFontFileName(c.fontKind, c.fixedPitch, c.ivs, c.gaiji, c.em);
    // With an empty name the path would be the build directory itself, which exists, so the check
    // for a missing file would not notice.
    ASSERT_FALSE(name.isEmpty());
    const QString path = testenv::BinaryDir() + u'/' + name;
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString() << " missing: build the target kanvel_templates";

    const fontwrite::OtsResult ots = fontwrite::RunOts(path);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;

    QProcess python;
    python.start(fontwrite::kPython,
                 {testenv::SourceDir() + QStringLiteral("/tests/fontfile/maketemplates_check.py"), path});
    // False after two minutes, and also when the interpreter could not be started.
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject f = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // Output that is not valid JSON parses to an empty object as well, so this catches both cases.
    ASSERT_FALSE(f.isEmpty());

    // Also true for the gaiji templates, as they are kind 0. They share the large square, but
    // their characters are checked in a branch of their own, which must come before the Japanese
    // one.
    const bool japanese = c.fontKind == 0;

    // Layout: name right before glyf, glyf last and ending the file (up to padding).
    const QJsonArray layout = f[QStringLiteral("layout")].toArray();
    // The check of the name table below indexes size() - 2.
    ASSERT_GE(layout.size(), 2);
    EXPECT_EQ(layout.last().toString(), QStringLiteral("glyf"));
    EXPECT_EQ(layout[layout.size() - 2].toString(), QStringLiteral("name"));
    // Tables are padded to a multiple of four bytes, so at most three bytes may follow the last
    // one.
    EXPECT_LT(f[QStringLiteral("fileSize")].toInteger() - f[QStringLiteral("lastTableEnd")].toInteger(), 4);

    const QJsonObject head = f[QStringLiteral("head")].toObject();
    // fontRevision is a 16.16 fixed number and cannot hold 12.4 exactly: 12.4 × 65536 is 812646.4,
    // stored as 812646, a little below 12.4. One step of 1/65536 is allowed for this.
    EXPECT_GE(head[QStringLiteral("fontRevision")].toDouble(), 12.4 - 1.0 / 65536);
    EXPECT_EQ(head[QStringLiteral("unitsPerEm")].toInt(), c.em);
    // 1 selects 32-bit loca offsets.
    EXPECT_EQ(head[QStringLiteral("indexToLocFormat")].toInt(), 1);

    // Glyph 0: the 28-byte square, clockwise from its lower-left corner.
    const std::vector<uint8_t> glyf = IntArray<uint8_t>(f[QStringLiteral("glyfBytes")]);
    const auto square = NotdefSquareGlyph(c.em, japanese);
    ASSERT_TRUE(square.has_value());
    EXPECT_EQ(glyf, std::vector<uint8_t>(square->begin(), square->end()));
    // The bytes above are compared with what NotdefSquareGlyph returns. The coordinates are
    // compared with numbers kept in this test, so a mistake in that function shows up too.
    const Square s = ExpectedSquare(c.em, japanese);
    const QJsonObject g0 = f[QStringLiteral("glyph0")].toObject();
    QJsonArray expected;
    // Up, right, then down. For a Japanese font with em 1024 this is (402, 258), (402, 478), (622,
    // 478), (622, 258).
    for (const auto& [x, y] : {std::pair{s.x0, s.y0}, {s.x0, s.y0 + s.side}, {s.x0 + s.side, s.y0 + s.side},
                               {s.x0 + s.side, s.y0}})
        expected.append(QJsonArray{x, y});
    EXPECT_EQ(g0[QStringLiteral("coordinates")].toArray(), expected);
    // Flag 1 marks a point on the curve, so all four sides are straight.
    EXPECT_EQ(g0[QStringLiteral("flags")].toArray(), (QJsonArray{1, 1, 1, 1}));
    EXPECT_TRUE(f[QStringLiteral("otherGlyphsEmpty")].toBool());

    // Hinting tables: the defaults, and maxp admits them.
    const QJsonObject maxp = f[QStringLiteral("maxp")].toObject();
    // Lower bounds, because maxp states limits: a larger value still admits the default programs.
    EXPECT_GE(maxp[QStringLiteral("maxFunctionDefs")].toInt(), kDefaultFunctionCount);
    EXPECT_GE(maxp[QStringLiteral("maxStackElements")].toInt(), kDefaultPrepStackDepth);
    EXPECT_EQ(maxp[QStringLiteral("maxZones")].toInt(), 2);
    EXPECT_EQ(IntArray<uint8_t>(f[QStringLiteral("fpgm")]), DefaultFpgmBytes());
    EXPECT_EQ(IntArray<uint8_t>(f[QStringLiteral("prep")]), DefaultPrepBytes());
    EXPECT_EQ(IntArray<int16_t>(f[QStringLiteral("cvt")]), DefaultCvtValues());
    // Up to 8 ppem smoothing without grid-fitting (2), above that both (3).
    EXPECT_EQ(f[QStringLiteral("gasp")].toObject(), (QJsonObject{{QStringLiteral("8"), 2}, {QStringLiteral("65535"), 3}}));
    EXPECT_EQ(f[QStringLiteral("post")].toObject()[QStringLiteral("formatType")].toDouble(), 3.0);
    EXPECT_EQ(f[QStringLiteral("post")].toObject()[QStringLiteral("isFixedPitch")].toInt(), c.fixedPitch ? 1 : 0);

    const QJsonArray tableList = f[QStringLiteral("tables")].toArray();
    const auto has = [&tableList](const char* tag) { return tableList.contains(QString::fromLatin1(tag)); };

    // Characters: each its own glyph from 2 on.
    const std::map<uint32_t, int> cmap = CmapOf(f, 3, c.fontKind == 2 ? 0 : 1, 4);
    ASSERT_FALSE(cmap.empty());
    std::set<int> glyphs;
    for (const auto& [code, glyph] : cmap) {
        EXPECT_GE(glyph, 2) << std::hex << code;
        glyphs.insert(glyph);
    }
    // The set drops repeats, so equal sizes mean that no two characters share a glyph. The set is
    // used again below to show that vertical and variation glyphs are not glyphs of plain
    // characters.
    EXPECT_EQ(glyphs.size(), cmap.size());

    if (c.gaiji) {
        // 1880 codes. Together with the first and last code below, this count proves that the
        // range has no gaps.
        EXPECT_EQ(cmap.size(), 0xE757u - 0xE000u + 1);
        EXPECT_EQ(cmap.begin()->first, 0xE000u);
        EXPECT_EQ(cmap.rbegin()->first, 0xE757u);
        const QJsonObject os2 = f[QStringLiteral("os2")].toObject();
        // Bit 17, the Japanese code page, and no other.
        EXPECT_EQ(os2[QStringLiteral("ulCodePageRange1")].toInteger(), 0x00020000);
        EXPECT_EQ(os2[QStringLiteral("ulCodePageRange2")].toInteger(), 0);
        // The two fields must be equal although the cmap spans 1880 codes, so they do not describe
        // the real range.
        EXPECT_EQ(os2[QStringLiteral("usFirstCharIndex")].toInt(), os2[QStringLiteral("usLastCharIndex")].toInt());
        EXPECT_TRUE(has("vhea") && has("vmtx"));
        EXPECT_FALSE(has("GSUB"));
    } else if (japanese) {
        for (uint32_t code : {0x20u, 0x41u, 0x3042u, 0x4E00u, 0xFF71u, 0x3000u})
            EXPECT_TRUE(cmap.count(code)) << std::hex << code;
        for (uint16_t code : VerticalFormUnicodeList())
            EXPECT_TRUE(cmap.count(code)) << std::hex << code;
        EXPECT_TRUE(has("vhea") && has("vmtx") && has("GSUB"));
        const QJsonObject gsub = f[QStringLiteral("gsub")].toObject();
        EXPECT_TRUE(gsub[QStringLiteral("features")].toArray().contains(QStringLiteral("vert")));
        // Every character has a vertical glyph of its own.
        const QJsonObject vert = gsub[QStringLiteral("lookups")].toArray().last().toObject();
        // Equal sizes, with each character found in the loop, leave no room for substitutions of
        // other glyphs.
        EXPECT_EQ(size_t(vert.size()), cmap.size());
        for (const auto& [code, glyph] : cmap) {
            const QJsonValue v = vert[QString::number(glyph)];
            // A missing entry is an undefined value and not a number, so it stops here before
            // toInt() could turn it into 0.
            ASSERT_TRUE(v.isDouble()) << std::hex << code;
            EXPECT_FALSE(glyphs.count(v.toInt())) << std::hex << code;
        }
        if (c.ivs) {
            EXPECT_EQ(gsub[QStringLiteral("scripts")].toArray().size(), 5);
            EXPECT_TRUE(gsub[QStringLiteral("features")].toArray().contains(QStringLiteral("aalt")));
        } else {
            EXPECT_EQ(gsub[QStringLiteral("scripts")].toArray(), (QJsonArray{QStringLiteral("kana")}));
        }
    } else {
        EXPECT_FALSE(has("vhea") || has("vmtx") || has("GSUB"));
        if (c.fontKind == 1) {
            for (uint32_t code : {0x20u, 0x41u, 0xE9u, 0x20ACu})
                EXPECT_TRUE(cmap.count(code)) << std::hex << code;
            EXPECT_FALSE(cmap.count(0x3042));
        } else {
            EXPECT_EQ(cmap.begin()->first, 0xF020u);
            EXPECT_EQ(cmap.rbegin()->first, 0xF0FFu);
        }
    }

    // Variation sequences: a format-14 subtable only for the IVS kinds, each
    // sequence on a glyph of its own, some base character with two selectors.
    bool hasFormat14 = false;
    for (const QJsonValue& v : f[QStringLiteral("cmap")].toArray()) {
        const QJsonObject sub = v.toObject();
        if (sub[QStringLiteral("format")].toInt() != 14)
            continue;
        hasFormat14 = true;
        EXPECT_EQ(sub[QStringLiteral("platformID")].toInt(), 0);
        EXPECT_EQ(sub[QStringLiteral("encodingID")].toInt(), 5);
        std::map<uint32_t, int> selectorsOfBase;
        for (const QJsonValue& seq : sub[QStringLiteral("sequences")].toArray()) {
            const QJsonArray a = seq.toArray();
            // Element 1 is the base character and element 2 the glyph.
            const uint32_t base = uint32_t(a[1].toInteger());
            EXPECT_TRUE(cmap.count(base)) << std::hex << base;
            // Each sequence must name a glyph explicitly.
            EXPECT_TRUE(a[2].isDouble());
            EXPECT_FALSE(glyphs.count(a[2].toInt()));
            ++selectorsOfBase[base];
        }
        EXPECT_FALSE(selectorsOfBase.empty());
        EXPECT_TRUE(std::any_of(selectorsOfBase.begin(), selectorsOfBase.end(),
                                [](const auto& e) { return e.second >= 2; }));
    }
    // Fails both when an IVS template lacks the subtable and when another template has one.
    EXPECT_EQ(hasFormat14, c.ivs);

    // The program's own reader opens it as the kind it stands for.
    FakeHost host;
    const std::vector<uint8_t> bytes = ReadAll(path);
    CKanvelDoc doc;
    // An empty string means success. The checks below need the loaded font, so a failure ends the
    // test.
    ASSERT_EQ(doc.ReadFontImage(BinaryReader(bytes), 0, c.gaiji), QString());
    doc.UpdateCodeRange();
    ASSERT_TRUE(doc.DetectFontKind());
    EXPECT_EQ(doc.m_nFontKind, c.fontKind);
    EXPECT_GE(doc.m_dDataVersion, 12.4 - 1.0 / 65536);
    if (c.gaiji) {
        EXPECT_TRUE(doc.HasEUDCStyleOS2Header());
    } else if (japanese) {
        EXPECT_TRUE(doc.IsFullJapaneseFont());
        doc.BuildUnicodeIVSList();
        // The list must be empty exactly when the template has no variation sequences.
        EXPECT_EQ(doc.m_arrUnicodeIVS.empty(), !c.ivs);
    }
}

// Japanese in all four combinations of pitch and IVS, Western and symbol in both pitches, and
// gaiji once for each em that ExpectedSquare knows.
const TemplateCase kTemplates[] = {
    {0, true, true, false, 1024},  {0, true, false, false, 1024},  {0, false, true, false, 1024},
    {0, false, false, false, 1024}, {1, true, false, false, 1024}, {1, false, false, false, 1024},
    {2, true, false, false, 1024},  {2, false, false, false, 1024}, {0, false, false, true, 256},
    {0, false, false, true, 512},   {0, false, false, true, 1024},  {0, false, false, true, 2048},
    {0, false, false, true, 4096},
};

INSTANTIATE_TEST_SUITE_P(Generated, TemplateFonts, ::testing::ValuesIn(kTemplates),
                         [](const ::testing::TestParamInfo<TemplateCase>& info) {
                             std::string n = Describe(info.param);
                             std::string out;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique. The directory is cut off first;
                             // without a slash npos + 1 is 0 and the whole name stays. File names
                             // that differ only in punctuation would collide.
                             for (char ch : n.substr(n.find('/') + 1)) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // can hold.
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     out += ch;
                             }
                             return out;
                         });

// The instructions fontTools disassembles: 20 function definitions and the 127
// cvt copies of the control value program.
TEST(TemplateFontPrograms, DisassembleAsTheDefaultPrograms)
{
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools missing";
    // One template is enough, as TemplateFonts compares the fpgm and prep bytes of each template
    // with the same defaults.
    const QString path = testenv::BinaryDir() + u'/' + TemplateFontFileName(1, false, false, false, 1024);
    ASSERT_TRUE(QFile::exists(path)) << "build the target kanvel_templates";
    QProcess python;
    python.start(fontwrite::kPython,
                 {testenv::SourceDir() + QStringLiteral("/tests/fontfile/maketemplates_check.py"), path});
    ASSERT_TRUE(python.waitForFinished(120000));
    const QJsonObject f = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // Counts by instruction name. An instruction that does not occur reads as 0, so empty output
    // from the script fails the expectations below.
    std::map<QString, int> fpgm, prep;
    for (const QJsonValue& v : f[QStringLiteral("fpgmInstructions")].toArray())
        ++fpgm[v.toString()];
    for (const QJsonValue& v : f[QStringLiteral("prepInstructions")].toArray())
        ++prep[v.toString()];
    EXPECT_EQ(fpgm[QStringLiteral("FDEF")], 20);
    EXPECT_EQ(fpgm[QStringLiteral("ENDF")], 20);
    EXPECT_EQ(fpgm[QStringLiteral("MDAP[1]")], 19);       // every function but 16
    EXPECT_EQ(fpgm[QStringLiteral("MIRP[11101]")], 19);
    EXPECT_EQ(fpgm[QStringLiteral("LOOPCALL")], 4);       // 17, 18 and twice 19
    // Functions 0 to 15 are numbered 4a + b with a and b from 0 to 3. Each of the two sums to 4 ×
    // (0 + 1 + 2 + 3) = 24, together 48.
    EXPECT_EQ(fpgm[QStringLiteral("ALIGNRP")], 48 + 1);   // a + b over functions 0..15, and 16
    EXPECT_EQ(prep[QStringLiteral("SCANCTRL")], 1);
    EXPECT_EQ(prep[QStringLiteral("SCANTYPE")], 1);
    // Each copy reads one cvt value with RCVT and writes one with WCVTP, so the two counts must
    // agree.
    EXPECT_EQ(prep[QStringLiteral("RCVT")], 127);
    EXPECT_EQ(prep[QStringLiteral("WCVTP")], 127);
}

} // namespace
