// Real fonts with every glyph marked edited and saved, as a command run over all
// glyphs leaves them: each glyph must keep its filled area (outline_areas.py beside
// this file measures both fonts with fontTools, components resolved), and the saved
// font must pass ots-sanitize. GNU FreeSans builds hundreds of accented letters on
// accented letters, so a component that is itself composite shows up here.

#include "fakedocumentframe.h"
#include "fakehost.h"
#include "testenv.h"

#include "document/kanveldoc.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>

namespace {

struct RealFont {
    const char* name;
    const char* path;
    int member;   // of a collection; -1 for a single font
};

class RealFontEditAll : public ::testing::TestWithParam<RealFont> {};

int RunProcess(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (out)
        *out = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitCode();
}

TEST_P(RealFontEditAll, EveryGlyphKeepsItsArea)
{
    const RealFont& font = GetParam();
    const QString path = QString::fromLatin1(font.path);
    if (!QFile::exists(path))
        GTEST_SKIP() << font.path << " is not installed";

    FakeHost host;
    FakeDocumentFrame frame;
    if (font.member >= 0)
        host.m_memberAnswers.push_back(font.member);
    const QString saved = testenv::MakeTempDir() + QStringLiteral("/saved.ttf");
    {
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path)) << host.Texts().join(u'|').toStdString();
        // Every glyph into the store and committed as edited, so that the save
        // encodes each of them from the points it read.
        const BinaryReader file = doc.m_fontFile.Reader();
        for (uint16_t g = 0; g < doc.m_maxp.numGlyphs; ++g) {
            CCharTblData& record = doc.m_arrCharTbl.at(g);
            if (!record.m_bLoaded)
                doc.ReadGlyphOfIndex(record.m_arrPoints, g, file);
            record.m_bLoaded = 1;
            record.m_bModified = 1;
        }
        ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(u'|').toStdString();
    }
    EXPECT_TRUE(host.m_messages.empty()) << host.Texts().join(u'|').toStdString();

    QByteArray ots;
    EXPECT_EQ(RunProcess(QStringLiteral("ots-sanitize"), {saved, QStringLiteral("/dev/null")}, &ots), 0)
        << ots.toStdString();

    QByteArray out;
    ASSERT_EQ(RunProcess(QStringLiteral("/usr/bin/python3"),
                         {testenv::SourceDir() + QStringLiteral("/tests/document/outline_areas.py"), path, saved,
                          QString::number(font.member)},
                         &out),
              0)
        << out.toStdString();
    const QJsonObject verdict = QJsonDocument::fromJson(out).object();
    ASSERT_TRUE(verdict.contains(QStringLiteral("errors"))) << out.toStdString();
    EXPECT_GT(verdict.value(QStringLiteral("glyphs")).toInt(), 0);
    EXPECT_EQ(verdict.value(QStringLiteral("changed")).toInt(), 0);
    for (const QJsonValue& e : verdict.value(QStringLiteral("errors")).toArray())
        ADD_FAILURE() << e.toString().toStdString();
}

const RealFont kRealFonts[] = {
    {"FreeSans", "/usr/share/fonts/truetype/freefont/FreeSans.ttf", -1},
};

INSTANTIATE_TEST_SUITE_P(Debian, RealFontEditAll, ::testing::ValuesIn(kRealFonts),
                         [](const ::testing::TestParamInfo<RealFont>& info) { return std::string(info.param.name); });

} // namespace
