// Stepping to the next and previous character, checked against fontTools' cmap and
// glyf and HarfBuzz's vertical forms on IPAex Gothic, and against gaiji fonts made by
// fontTools.

#include "testenv.h"

#include "document/kanveldoc.h"
#include "platform/bytefile.h"
#include "require.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

const QString kStepPython = QStringLiteral("/usr/bin/python3");
const QString kIpaex = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");

QByteArray RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

std::vector<uint32_t> Numbers(const QByteArray& text)
{
    std::vector<uint32_t> out;
    for (const QByteArray& word : text.split(' ')) {
        bool ok = false;
        const uint32_t v = word.trimmed().toUInt(&ok);
        if (ok)
            out.push_back(v);
    }
    return out;
}

void OpenImage(CKanvelDoc& doc, const QByteArray& bytes)
{
    const BinaryReader file(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
    ASSERT_EQ(doc.ReadFontImage(file, 0, false), QString());
    doc.DeriveLookupData();
}

// Every code a walk from start reaches, in order.
std::vector<uint32_t> Walk(const CKanvelDoc& doc, bool forward, uint32_t start, bool vertical, bool strict)
{
    std::vector<uint32_t> codes;
    uint32_t c = start;
    while (const auto next = doc.FindSteppedCode(forward, c, kCodeTypeUnicode, vertical, strict, false)) {
        codes.push_back(*next);
        c = *next;
    }
    return codes;
}

class IpaexStep : public testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFileInfo::exists(kIpaex)) << "IPAex Gothic is not installed";
        KV_REQUIRE(QFileInfo::exists(kStepPython)) << "Debian's python3 is missing";
        m_bytes = ReadWholeFile(kIpaex);
        OpenImage(m_doc, m_bytes);
    }

    // fontTools' mapped codes (with contours only when outlined) in order.
    std::vector<uint32_t> FontToolsCodes(bool outlined)
    {
        const QString script = QStringLiteral(
            "import sys\nfrom fontTools.ttLib import TTFont\nf=TTFont(sys.argv[1])\ng=f['glyf']\n"
            "m=f.getBestCmap()\nprint(' '.join(str(c) for c in sorted(m) if %1))")
                                   .arg(outlined ? QStringLiteral("g[m[c]].numberOfContours!=0") : QStringLiteral("True"));
        return Numbers(RunTool(kStepPython, {QStringLiteral("-c"), script, kIpaex}));
    }

    QByteArray m_bytes;
    CKanvelDoc m_doc;
};

TEST_F(IpaexStep, NextAndPreviousVisitExactlyTheMappedCodes)
{
    const std::vector<uint32_t> mapped = FontToolsCodes(false);
    ASSERT_GT(mapped.size(), 10000u);
    const uint32_t first = mapped.front();
    std::vector<uint32_t> forward = Walk(m_doc, true, first, false, false);
    forward.insert(forward.begin(), first);
    EXPECT_EQ(forward, mapped);
    std::vector<uint32_t> back = Walk(m_doc, false, mapped.back(), false, false);
    back.insert(back.begin(), mapped.back());
    EXPECT_EQ(back, std::vector<uint32_t>(mapped.rbegin(), mapped.rend()));
    // Nothing before code 0, nothing after the last code.
    EXPECT_FALSE(m_doc.FindSteppedCode(false, 0, kCodeTypeUnicode, false, false, false));
    EXPECT_FALSE(m_doc.FindSteppedCode(true, mapped.back(), kCodeTypeUnicode, false, false, false));
}

TEST_F(IpaexStep, ShiftStepsOverTheGlyphsEmptyNowSavedOrNot)
{
    const std::vector<uint32_t> outlined = FontToolsCodes(true);
    const std::vector<uint32_t> mapped = FontToolsCodes(false);
    EXPECT_EQ(Walk(m_doc, true, 0, false, true), outlined);

    // An empty glyph (U+3000, the ideographic space) drawn into and not saved counts;
    // an outlined one (U+3042) whose points were all deleted and not saved does not.
    const uint32_t space = 0x3000, a = 0x3042;
    ASSERT_TRUE(std::find(mapped.begin(), mapped.end(), space) != mapped.end());
    ASSERT_TRUE(std::find(outlined.begin(), outlined.end(), space) == outlined.end());
    ASSERT_TRUE(std::find(outlined.begin(), outlined.end(), a) != outlined.end());
    // The glyph store an open font has (the image read here comes without one).
    m_doc.m_arrCharTbl.assign(m_doc.m_maxp.numGlyphs, CCharTblData{});
    const auto editIn = [this](uint32_t code, std::vector<CGlyphPoint> points) {
        CViewData state;
        CCharData& chr = state.m_charData;
        chr.m_nCode = int32_t(code);
        chr.m_nCodeType = kCodeTypeUnicode;
        chr.m_nGlyphIndex = m_doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, false);
        chr.m_arrPoints = std::move(points);
        m_doc.m_arrViewData.push_back(state);
        return int32_t(m_doc.m_arrViewData.size() - 1);
    };
    const int32_t drawn = editIn(space, {CGlyphPoint(0, 0, int32_t(kPointOnCurve | kPointContourStart)),
                                         CGlyphPoint(100, 0, int32_t(kPointOnCurve)),
                                         CGlyphPoint(100, 100, int32_t(kPointOnCurve | kPointContourEnd))});
    m_doc.SetGlyphOwnerView(drawn);
    const int32_t emptied = editIn(a, {});
    m_doc.SetGlyphOwnerView(emptied);
    // Opened and not changed, the font's own answer stands.
    EXPECT_EQ(Walk(m_doc, true, 0, false, true), outlined);

    m_doc.m_arrViewData[size_t(drawn)].m_charData.m_bModified = 1;
    m_doc.m_arrViewData[size_t(emptied)].m_charData.m_bModified = 1;
    // The outline is the glyph's: every code of the space's glyph (U+2003 too) counts.
    std::vector<uint32_t> now = outlined;
    const uint16_t spaceGlyph = m_doc.FindGlyphIndex(space, 0, kCodeTypeUnicode, false);
    for (uint32_t c : mapped) {
        if (m_doc.FindGlyphIndex(c, 0, kCodeTypeUnicode, false) == spaceGlyph)
            now.insert(std::upper_bound(now.begin(), now.end(), c), c);
    }
    ASSERT_GT(now.size(), outlined.size());
    now.erase(std::find(now.begin(), now.end(), a));
    EXPECT_EQ(Walk(m_doc, true, 0, false, true), now);
    EXPECT_EQ(m_doc.FindSteppedCode(false, space + 1, kCodeTypeUnicode, false, true, false), space);
    EXPECT_NE(m_doc.FindSteppedCode(false, a + 1, kCodeTypeUnicode, false, true, false), a);
}

TEST_F(IpaexStep, VerticalWalksVisitTheCodesWithAVerticalForm)
{
    KV_REQUIRE(QFileInfo::exists(QStringLiteral("/usr/bin/hb-shape"))) << "hb-shape (libharfbuzz-bin) is missing";
    const std::vector<uint32_t> mapped = FontToolsCodes(false);
    // HarfBuzz's glyph of every BMP code with and without the vertical feature, one
    // code per line so that no other feature joins two of them.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString text;
    std::vector<uint32_t> bmp;
    for (const uint32_t c : mapped) {
        if (c > 0x20 && c <= 0xFFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
            bmp.push_back(c);
            text += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1) + QLatin1Char('\n');
        }
    }
    const QString textFile = dir.filePath(QStringLiteral("codes.txt"));
    {
        QFile f(textFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    const auto shape = [&](const QString& features) {
        const QByteArray out = RunTool(QStringLiteral("/usr/bin/hb-shape"),
                                       {QStringLiteral("--no-glyph-names"), QStringLiteral("--no-positions"),
                                        QStringLiteral("--no-clusters"), QStringLiteral("--features=") + features,
                                        QStringLiteral("--text-file=") + textFile, kIpaex});
        std::vector<uint32_t> glyphs;
        for (QByteArray line : out.split('\n')) {
            line = line.trimmed();
            if (line.startsWith('[') && line.endsWith(']'))
                glyphs.push_back(line.mid(1, line.size() - 2).toUInt());
        }
        return glyphs;
    };
    const std::vector<uint32_t> plain = shape(QStringLiteral("-vert"));
    const std::vector<uint32_t> vert = shape(QStringLiteral("vert"));
    ASSERT_EQ(plain.size(), bmp.size());
    ASSERT_EQ(vert.size(), bmp.size());
    std::vector<uint32_t> expected;
    for (size_t i = 0; i < bmp.size(); ++i)
        if (plain[i] != vert[i])
            expected.push_back(bmp[i]);
    ASSERT_FALSE(expected.empty());

    // Vertical glyphs edited on their own: every code with a vertical substitute.
    m_doc.m_prefs.EditVert = 1;
    EXPECT_EQ(Walk(m_doc, true, 0, true, false), expected);
    std::vector<uint32_t> back = Walk(m_doc, false, 0xFFFF, true, false);
    EXPECT_EQ(back, std::vector<uint32_t>(expected.rbegin(), expected.rend()));

    // Vertical glyphs edited with their character: the chain of the font's vertical
    // substitutes through the glyph-to-code map, which names one code per glyph (U+301C
    // and U+FF5E share one, and so do the hyphens): every glyph HarfBuzz substitutes,
    // each once, under one of its codes.
    m_doc.m_prefs.EditVert = 0;
    const std::vector<uint32_t> chain = Walk(m_doc, true, 0, true, false);
    ASSERT_TRUE(std::is_sorted(chain.begin(), chain.end()));
    std::map<uint32_t, uint32_t> glyphOf;
    for (size_t i = 0; i < bmp.size(); ++i)
        if (plain[i] != vert[i])
            glyphOf[bmp[i]] = plain[i];
    std::set<uint32_t> substituted;
    for (const auto& [code, glyph] : glyphOf)
        substituted.insert(glyph);
    std::set<uint32_t> reached;
    for (const uint32_t c : chain) {
        const auto it = glyphOf.find(c);
        ASSERT_NE(it, glyphOf.end()) << "U+" << std::hex << c << " has no vertical form";
        EXPECT_TRUE(reached.insert(it->second).second) << "glyph " << it->second << " reached twice";
    }
    EXPECT_EQ(reached, substituted);
    EXPECT_LT(chain.size(), expected.size());   // the shared glyphs make it shorter
    std::vector<uint32_t> chainBack = Walk(m_doc, false, 0xFFFF, true, false);
    EXPECT_EQ(chainBack, std::vector<uint32_t>(chain.rbegin(), chain.rend()));
}

// Codes typed as Shift-JIS or JIS walk the codes whose character the font maps, in
// code order, from a list worked out once per cmap.
TEST_F(IpaexStep, ShiftJISAndJISWalksVisitTheCodesOfMappedCharacters)
{
    // Python's CP932 decoder names each double-byte and single-byte code's character.
    const QString script = QStringLiteral(
        "import sys\nfrom fontTools.ttLib import TTFont\nm=TTFont(sys.argv[1]).getBestCmap()\nout=[]\n"
        "for c in range(1,0x10000):\n"
        " b=bytes([c>>8,c&255]) if c>255 else bytes([c])\n"
        " try: t=b.decode('cp932')\n"
        " except UnicodeDecodeError: continue\n"
        " if len(t)==1 and ord(t) in m and ord(t)>=0x20: out.append(c)\n"
        "print(' '.join(map(str,out)))");
    const std::vector<uint32_t> cp932 = Numbers(RunTool(kStepPython, {QStringLiteral("-c"), script, kIpaex}));
    ASSERT_GT(cp932.size(), 7000u);

    std::vector<uint32_t> walk;
    for (uint32_t c = 0x20; const auto next = m_doc.FindSteppedCode(true, c, kCodeTypeShiftJIS, false, false, false);)
        walk.push_back(c = *next);
    ASSERT_TRUE(std::is_sorted(walk.begin(), walk.end()));
    // The program's own Shift-JIS table and CP932 differ in a handful of codes (the
    // vendor's duplicates and the user-defined area): nearly all agree.
    std::vector<uint32_t> both;
    std::set_intersection(walk.begin(), walk.end(), cp932.begin(), cp932.end(), std::back_inserter(both));
    EXPECT_GT(both.size(), cp932.size() * 99 / 100);
    EXPECT_GT(both.size(), walk.size() * 99 / 100);
    for (const uint32_t c : {0x82A0u, 0x889Fu, 0x8140u, 0x41u})   // あ, 亜, the ideographic space, A
        EXPECT_TRUE(std::binary_search(walk.begin(), walk.end(), c)) << std::hex << c;
    // Backwards visits the same codes in reverse.
    std::vector<uint32_t> back;
    for (uint32_t c = 0xFFFF; const auto prev = m_doc.FindSteppedCode(false, c, kCodeTypeShiftJIS, false, false, false);)
        back.push_back(c = *prev);
    const auto to = std::find(back.begin(), back.end(), walk.front());
    ASSERT_NE(to, back.end());
    EXPECT_EQ(std::vector<uint32_t>(back.begin(), to + 1), std::vector<uint32_t>(walk.rbegin(), walk.rend()));

    // JIS codes: the same characters under their JIS numbers (あ is 0x2422).
    EXPECT_EQ(m_doc.FindSteppedCode(true, 0x2421, kCodeTypeJIS, false, false, false), 0x2422u);
    EXPECT_EQ(m_doc.FindSteppedCode(false, 0x2423, kCodeTypeJIS, false, false, false), 0x2422u);

    // A changed cmap is walked anew: the group of ぁ and あ made to begin at ぃ, its
    // size and the subtables' untouched.
    EXPECT_EQ(m_doc.FindSteppedCode(true, 0x829E, kCodeTypeShiftJIS, false, false, false), 0x829Fu);
    auto& groups = m_doc.m_cmap.format12.groups;
    const auto group = std::find_if(groups.begin(), groups.end(), [](const sfnt_cmap_Format12_Group& g) {
        return g.startCharCode <= 0x3041 && g.endCharCode > 0x3043;
    });
    ASSERT_NE(group, groups.end());
    group->startGlyphID += 0x3043 - group->startCharCode;
    group->startCharCode = 0x3043;
    m_doc.CmapChanged();
    EXPECT_EQ(m_doc.FindSteppedCode(true, 0x829E, kCodeTypeShiftJIS, false, false, false), 0x82A1u);
    EXPECT_EQ(m_doc.FindSteppedCode(true, 0x3040, kCodeTypeUnicode, false, false, false), 0x3043u);
}

TEST(GaijiStep, TheGaijiAreaEndsByTheGlyphCount)
{
    KV_REQUIRE(QFileInfo::exists(kStepPython)) << "Debian's python3 is missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Codes beyond the area map to glyphs too, and one below it.
    const QString script = QStringLiteral(
        "import sys\nfrom fontTools.fontBuilder import FontBuilder\nfrom fontTools.pens.ttGlyphPen import TTGlyphPen\n"
        "n=int(sys.argv[1])\nnames=['.notdef']+['g%d'%i for i in range(1,n)]\n"
        "fb=FontBuilder(1000,isTTF=True)\nfb.setupGlyphOrder(names)\n"
        "fb.setupCharacterMap({0x41:'g1',0xE000:'g2',0xE757:'g3',0xE758:'g4',0xF8FF:'g5',0xFA00:'g6'})\n"
        "p=TTGlyphPen(None)\np.moveTo((0,0));p.lineTo((0,500));p.lineTo((500,0));p.closePath()\n"
        "box=p.glyph()\nfrom fontTools.ttLib.tables._g_l_y_f import Glyph\n"
        "fb.setupGlyf({nm:(box if nm!='.notdef' else Glyph()) for nm in names})\n"
        "fb.setupHorizontalMetrics({nm:(1000,0) for nm in names})\nfb.setupHorizontalHeader(ascent=880,descent=-120)\n"
        "fb.setupNameTable({'familyName':'T','styleName':'Regular'})\nfb.setupOS2()\nfb.setupPost()\n"
        "fb.save(sys.argv[2])\n");
    struct Case {
        int glyphs;
        std::vector<uint32_t> forward;   // from U+E000
    };
    for (const Case& c : {Case{1880, {0xE757}}, Case{6400, {0xE757, 0xE758, 0xF8FF}}}) {
        SCOPED_TRACE(c.glyphs);
        const QString path = dir.filePath(QStringLiteral("gaiji%1.ttf").arg(c.glyphs));
        RunTool(kStepPython, {QStringLiteral("-c"), script, QString::number(c.glyphs), path});
        CKanvelDoc doc;
        OpenImage(doc, ReadWholeFile(path));
        ASSERT_EQ(doc.m_maxp.numGlyphs, c.glyphs);
        std::vector<uint32_t> forward;
        for (uint32_t code = 0xE000;;) {
            const auto next = doc.FindSteppedCode(true, code, kCodeTypeUnicode, false, false, true);
            if (!next)
                break;
            forward.push_back(code = *next);
        }
        EXPECT_EQ(forward, c.forward);
        // Outside gaiji mode the later codes are found; below the area nothing is.
        EXPECT_EQ(doc.FindSteppedCode(true, 0xF8FF, kCodeTypeUnicode, false, false, false), 0xFA00u);
        EXPECT_FALSE(doc.FindSteppedCode(false, 0xE000, kCodeTypeUnicode, false, false, true));
        EXPECT_EQ(doc.FindSteppedCode(false, 0xE000, kCodeTypeUnicode, false, false, false), 0x41u);
    }
}

} // namespace
