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

#include <iterator>
#include <map>

namespace {

// The western flag goes to the reference script and is checked against the document's own font
// kind. The column count sets both the range of sort columns and the number of tabs expected in a
// line.
struct TableListFont {
    QString path;
    bool western;
    int columns;
};

using programrun::ProgramRun;

// The reference's tables by sort column: each after a line "COLUMN BYTES". Empty when
// the output is not in that form.
std::map<int, QByteArray> SplitReferenceTables(const QByteArray& out)
{
    // Tables follow one another with nothing between them. In "-1 5\nabcde0 3\nxyz" the first
    // header gives 5 bytes, and the next header starts right after them. A table is taken by its
    // length, so line ends inside it do no harm.
    std::map<int, QByteArray> tables;
    qsizetype at = 0;
    while (at < out.size()) {
        const qsizetype lineEnd = out.indexOf('\n', at);
        // Any fault gives up the tables already read too, so the caller's check of their number
        // fails instead of comparing part of the output.
        if (lineEnd < 0)
            return {};
        const QList<QByteArray> head = out.mid(at, lineEnd - at).split(' ');
        bool columnOk = false, lengthOk = false;
        // value() returns an empty array for a missing word, and toInt then reports failure, so a
        // one-word header is rejected without an index out of range.
        const int column = head.value(0).toInt(&columnOk);
        const qsizetype length = head.value(1).toLongLong(&lengthOk);
        // out.size() - lineEnd - 1 is what remains after the header. Without this check mid()
        // would quietly return a shorter table, or all the rest for a negative length.
        if (head.size() != 2 || !columnOk || !lengthOk || length < 0 || length > out.size() - lineEnd - 1)
            return {};
        tables[column] = out.mid(lineEnd + 1, length);
        // Moves past at least the header's line end, so the loop ends even with empty tables.
        at = lineEnd + 1 + length;
    }
    return tables;
}

// For each font and code kind, the reference script makes all its tables in one run, while
// glyphtool runs once for each sort column. The document opened here serves to check the font kind
// and to list the characters with vertical forms for the script.
TEST(GlyphToolTableList, EqualsTheTableComputedWithFontTools)
{
    const QString tool = programrun::GlyphTool();
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString reference = testenv::SourceDir() + QStringLiteral("/tests/chartable/data/tablelist_reference.py");
    ASSERT_TRUE(QFile::exists(tool)) << "glyphtool is not built";
    KV_REQUIRE(QFile::exists(python)) << "python3 is not installed";
    {
        // Importing the module is the whole program, so the exit code tells whether fontTools is
        // there.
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
        // The script is told the kind by the table above, but glyphtool is not, so a font classed
        // otherwise would give tables of different shape.
        EXPECT_EQ(doc.m_nFontKind, font.western ? 1 : 0) << font.path.toStdString();
        // Pairs each name used on the command lines with the document method that lists the codes
        // of that kind.
        const struct {
            const char* name;
            void (CKanvelDoc::*codes)(CWordArray&) const;
        } kinds[] = {{"sjis", &CKanvelDoc::GetVerticalFormCodesShiftJIS},
                     {"jis", &CKanvelDoc::GetVerticalFormCodesJIS},
                     {"unicode", &CKanvelDoc::GetVerticalFormCodesUnicode}};
        for (size_t kindIndex = 0; kindIndex < std::size(kinds); ++kindIndex) {
            const auto& kind = kinds[kindIndex];
            // The program's own list of the characters with vertical forms; their
            // vertical glyphs come from the font through fontTools.
            CWordArray vertical;
            (doc.*kind.codes)(vertical);
            // The name holds the kind but not the font, so the second font overwrites the first
            // one's file. That works because the script reads it before the next is written.
            const QString vertFile = dir + QStringLiteral("/vert-") + QLatin1String(kind.name) + QStringLiteral(".txt");
            {
                // The block ends before the script starts: the stream is destroyed first and
                // flushes, then the file closes. Without it the script might find an incomplete
                // list.
                QFile f(vertFile);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QTextStream out(&f);
                for (const uint16_t c : vertical)
                    out << QString::number(c, 16) << '\n';
            }
            // fontTools reads the font once for the table unsorted and by every column.
            QStringList columns;
            // -1 stands for the unsorted table, so five columns make six tables, from -1 to 4.
            for (int column = -1; column < font.columns; ++column)
                columns << QString::number(column);
            QStringList refArgs = {reference, font.path, QLatin1String(kind.name), QStringLiteral("--sorts"),
                                   columns.join(QLatin1Char(',')), QStringLiteral("--vertcodes"), vertFile};
            if (font.western)
                refArgs << QStringLiteral("--western");
            const ProgramRun refRun = programrun::Run(python, refArgs);
            ASSERT_EQ(refRun.exitCode, 0) << font.path.toStdString() << ' ' << kind.name << ' ' << refRun.err.toStdString();
            const std::map<int, QByteArray> tables = SplitReferenceTables(refRun.outBytes);
            ASSERT_EQ(tables.size(), size_t(font.columns + 1)) << font.path.toStdString() << ' ' << kind.name;

            // When columns are shared out, three kinds and seven columns give sjis 0, 3 and 6, jis
            // 1 and 4, and unicode 2 and 5. The unsorted table is compared for every kind.
            for (int column = -1; column < font.columns; ++column) {
                // Under the sanitizer, where each run of the tool costs about ten times as
                // much, every column is sorted once, under the code kinds in turn.
                if (testenv::kRealFontGlyphStep > 1 && column >= 0 && size_t(column) % std::size(kinds) != kindIndex)
                    continue;
                QStringList args = {font.path, QLatin1String(kind.name)};
                // The tool has no number for the unsorted table; leaving out --sort asks for it.
                if (column >= 0)
                    args << QStringLiteral("--sort") << QString::number(column);
                const ProgramRun toolRun = programrun::Run(tool, QStringList{QStringLiteral("tablelist")} + args);
                const QByteArray& mine = toolRun.outBytes;
                const std::string what = (QFileInfo(font.path).fileName() + QLatin1Char(' ') + QLatin1String(kind.name)
                                          + QStringLiteral(" sort ") + QString::number(column))
                                             .toStdString();
                ASSERT_TRUE(tables.count(column)) << what;
                const QByteArray& theirs = tables.at(column);
                ASSERT_EQ(toolRun.exitCode, 0) << what;
                const QList<QByteArray> a = mine.split('\n'), b = theirs.split('\n');
                // Two outputs that were both empty would agree, so a minimum size is asked for
                // first.
                ASSERT_GT(a.size(), 100) << what;
                // Equal line counts keep b[i] within range in the loop, which stops at the first
                // line that differs and names it.
                ASSERT_EQ(a.size(), b.size()) << what;
                for (qsizetype i = 0; i < a.size(); ++i)
                    ASSERT_EQ(a[i].toStdString(), b[i].toStdString()) << what << " line " << i;
                EXPECT_EQ(a.front().count('\t'), font.columns - 1) << what;
            }
        }
    }
}

// Exit code 2 is for a command line that cannot be used: no code kind, an unknown one, a sort
// column beyond the font's seven, and --sort without its number.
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
    // This command line is well formed and only the font is missing, which gives 1, so a caller
    // can tell the two failures apart.
    EXPECT_EQ(
        programrun::Run(tool, {QStringLiteral("tablelist"), QStringLiteral("/nonexistent.ttf"), QStringLiteral("sjis")})
            .exitCode,
        1);
}

} // namespace
