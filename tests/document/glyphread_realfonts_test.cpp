// Real fonts from Debian's packages opened as File > Open does, and every glyph
// decoded (every testenv::kRealFontGlyphStep-th under the sanitizer): the outline
// must equal what fontTools reads from glyf for the same file (fonttools_glyphs.py
// beside this file), once the editor's rules are applied to fontTools' contours
// (rotation to an on-curve start, inserted start points, short contours dropped,
// composites resolved, the side-bearing shift).

#include "fakehost.h"
#include "testenv.h"

#include "document/kanveldoc.h"
#include "require.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>

namespace {

struct RealFont {
    const char* name;
    const char* path;
    int member;
};

std::string Line(const std::vector<CGlyphPoint>& points)
{
    std::string s;
    s.reserve(points.size() * 16);
    for (const CGlyphPoint& p : points) {
        if (!s.empty())
            s += ' ';
        s += std::to_string(p.x) + ' ' + std::to_string(p.y) + ' ' + std::to_string(p.flags);
    }
    return s;
}

class RealFontGlyphs : public ::testing::TestWithParam<RealFont> {};

TEST_P(RealFontGlyphs, EveryGlyphEqualsFontToolsOutline)
{
    const RealFont& font = GetParam();
    const QString path = QString::fromLatin1(font.path);
    KV_REQUIRE(QFile::exists(path)) << font.path << " is not installed";

    FakeHost host;
    host.m_memberAnswers.push_back(font.member);
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path)) << host.Texts().join(u'|').toStdString();
    EXPECT_TRUE(host.m_messages.empty()) << host.Texts().join(u'|').toStdString();
    EXPECT_EQ(doc.m_nChosenFont, font.member);
    EXPECT_FALSE(doc.FaceName().isEmpty());

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {testenv::SourceDir() + QStringLiteral("/tests/document/fonttools_glyphs.py"), path,
                  QString::number(font.member), QString::number(testenv::kRealFontGlyphStep)});
    ASSERT_TRUE(python.waitForFinished(240000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QList<QByteArray> lines = python.readAllStandardOutput().split('\n');
    ASSERT_GE(lines.size(), 1);
    ASSERT_EQ(lines[0].toInt(), doc.m_maxp.numGlyphs);
    ASSERT_GE(lines.size(), qsizetype(doc.m_maxp.numGlyphs) + 1);

    const BinaryReader file = doc.m_fontFile.Reader();
    std::vector<CGlyphPoint> points;
    int mismatches = 0;
    size_t total = 0;
    for (uint32_t g = 0; g < doc.m_maxp.numGlyphs; g += testenv::kRealFontGlyphStep) {
        doc.ReadGlyphOfIndex(points, uint16_t(g), file);
        total += points.size();
        const std::string mine = Line(points);
        const QByteArray& expected = lines[qsizetype(g) + 1];
        if (mine != expected.toStdString() && ++mismatches <= 3) {
            ADD_FAILURE() << "glyph " << g << "\n  read:      " << mine.substr(0, 400)
                          << "\n  fontTools: " << expected.left(400).toStdString();
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(total, 100000u);
    EXPECT_TRUE(host.m_messages.empty()) << host.Texts().join(u'|').toStdString();

    // The first character shown is the glyph as the store would read it.
    const CCharData& first = doc.m_arrViewData[0].m_charData;
    EXPECT_EQ(first.m_nCode, 0x3042);
    doc.ReadGlyphOfIndex(points, first.m_nGlyphIndex, file);
    EXPECT_EQ(first.m_arrPoints, points);
}

const RealFont kRealFonts[] = {
    {"IPAGothic", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 0},
    {"IPAPGothic", "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf", 0},
    {"IPAexGothic", "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf", 0},
    {"IPAexMincho", "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf", 0},
    {"WenQuanYiZenHeiMono", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 1},
};

INSTANTIATE_TEST_SUITE_P(Debian, RealFontGlyphs, ::testing::ValuesIn(kRealFonts),
                         [](const ::testing::TestParamInfo<RealFont>& info) { return std::string(info.param.name); });

} // namespace
