// glyphtool tablelist against the same table computed with fontTools: every code
// kind, unsorted and sorted by each column, on a Japanese font with vertical metrics
// (seven columns) and a Western one without (five).

#include "document/kanveldoc.h"
#include "programrun.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "require.h"
#include "testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

struct TableListFont {
    QString path;
    bool western;
    int columns;
};

using programrun::ProgramRun;

TEST(GlyphToolTableList, EqualsTheTableComputedWithFontTools)
{
    const QString tool = programrun::GlyphTool();
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString reference = testenv::SourceDir() + QStringLiteral("/tests/chartable/data/tablelist_reference.py");
    ASSERT_TRUE(QFile::exists(tool)) << "glyphtool is not built";
    KV_REQUIRE(QFile::exists(python)) << "python3 is not installed";
    {
        const ProgramRun probe =
            programrun::Run(python, {QStringLiteral("-c"), QStringLiteral("import fontTools")}, programrun::Probe());
        KV_REQUIRE(probe.exitCode == 0) << "fontTools is not installed";
    }
    const TableListFont fonts[] = {
        {ipafonts::kIpaexGothic, false, 7},
        {QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSans.ttf"), true, 5},
    };
    const QString dir = testenv::MakeTempDir(QStringLiteral("tablelist"));
    for (const TableListFont& font : fonts) {
        KV_REQUIRE(QFile::exists(font.path)) << font.path.toStdString() << " is not installed";
        FakeHost host;
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(font.path));
        EXPECT_EQ(doc.m_nFontKind, font.western ? 1 : 0) << font.path.toStdString();
        const struct {
            const char* name;
            void (CKanvelDoc::*codes)(CWordArray&) const;
        } kinds[] = {{"sjis", &CKanvelDoc::GetVerticalFormCodesShiftJIS},
                     {"jis", &CKanvelDoc::GetVerticalFormCodesJIS},
                     {"unicode", &CKanvelDoc::GetVerticalFormCodesUnicode}};
        for (const auto& kind : kinds) {
            // The program's own list of the characters with vertical forms; their
            // vertical glyphs come from the font through fontTools.
            CWordArray vertical;
            (doc.*kind.codes)(vertical);
            const QString vertFile = dir + QStringLiteral("/vert-") + QLatin1String(kind.name) + QStringLiteral(".txt");
            {
                QFile f(vertFile);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QTextStream out(&f);
                for (const uint16_t c : vertical)
                    out << QString::number(c, 16) << '\n';
            }
            for (int column = -1; column < font.columns; ++column) {
                QStringList args = {font.path, QLatin1String(kind.name)};
                if (column >= 0)
                    args << QStringLiteral("--sort") << QString::number(column);
                QStringList refArgs = QStringList{reference} + args;
                refArgs << QStringLiteral("--vertcodes") << vertFile;
                if (font.western)
                    refArgs << QStringLiteral("--western");
                const ProgramRun toolRun = programrun::Run(tool, QStringList{QStringLiteral("tablelist")} + args);
                const ProgramRun refRun = programrun::Run(python, refArgs);
                const int toolStatus = toolRun.exitCode, refStatus = refRun.exitCode;
                const QByteArray& mine = toolRun.outBytes;
                const QByteArray& theirs = refRun.outBytes;
                const std::string what = (QFileInfo(font.path).fileName() + QLatin1Char(' ') + QLatin1String(kind.name)
                                          + QStringLiteral(" sort ") + QString::number(column))
                                             .toStdString();
                ASSERT_EQ(toolStatus, 0) << what;
                ASSERT_EQ(refStatus, 0) << what;
                const QList<QByteArray> a = mine.split('\n'), b = theirs.split('\n');
                ASSERT_GT(a.size(), 100) << what;
                ASSERT_EQ(a.size(), b.size()) << what;
                for (qsizetype i = 0; i < a.size(); ++i)
                    ASSERT_EQ(a[i].toStdString(), b[i].toStdString()) << what << " line " << i;
                EXPECT_EQ(a.front().count('\t'), font.columns - 1) << what;
            }
        }
    }
}

TEST(GlyphToolTableList, RefusesAWrongCommandLine)
{
    const QString tool = programrun::GlyphTool();
    ASSERT_TRUE(QFile::exists(tool)) << "glyphtool is not built";
    const QString font = ipafonts::kIpaexGothic;
    for (const QStringList& args : {QStringList{font}, QStringList{font, QStringLiteral("ebcdic")},
                                    QStringList{font, QStringLiteral("sjis"), QStringLiteral("--sort"), QStringLiteral("9")},
                                    QStringList{font, QStringLiteral("sjis"), QStringLiteral("--sort")}}) {
        EXPECT_EQ(programrun::Run(tool, QStringList{QStringLiteral("tablelist")} + args).exitCode, 2)
            << args.join(' ').toStdString();
    }
    EXPECT_EQ(
        programrun::Run(tool, {QStringLiteral("tablelist"), QStringLiteral("/nonexistent.ttf"), QStringLiteral("sjis")})
            .exitCode,
        1);
}

} // namespace
