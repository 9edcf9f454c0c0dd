// The minimised font, checked from outside: real fonts minimised (a TrueType
// collection member with composite glyphs, and a font emptied but for 300 outlines)
// pass ots-sanitize; fontTools finds exactly the characters with outlines, each with
// the source's outline, composites naming only glyphs the font has, post 3.0, a long
// loca, no GPOS and the source's hinting tables; hb-shape maps every kept character,
// variation sequence and vertical form to its glyph. A font with embedded bitmaps is
// refused, and a refused command leaves the chosen file as it was.

#include "fakedocumentframe.h"
#include "fakehost.h"
#include "fontwritechecks.h"
#include "ipafonts.h"
#include "require.h"
#include "testenv.h"

#include "document/kanveldoc.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Each test sets up a FakeHost and a FakeDocumentFrame, then opens a font through CKanvelDoc. The
// parameterised test builds the reduced font in memory, writes it to a temporary file and hands
// that to the outside programs. RunMinimizedCheck returns one JSON report that supplies both the
// facts to compare and the code point sequences, with their expected glyph ids, that ShapeCodes
// then feeds to hb-shape. The two plain tests drive the interactive command through the host's
// queued answers and count its messages and save dialogs.
const QString kWqyZenheiCollection = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
const QString kUmingCollection = QStringLiteral("/usr/share/fonts/truetype/arphic/uming.ttc");
const QString kHbShape = QStringLiteral("/usr/bin/hb-shape");

// Failure is reported without ending the test and yields an empty object, so a caller that relies
// on the report has to check isEmpty() itself.
QJsonObject RunMinimizedCheck(const QStringList& args)
{
    QProcess p;
    p.start(fontwrite::kPython,
            QStringList{testenv::SourceDir() + QStringLiteral("/tests/document/minimizedfont_check.py")} + args);
    // The limit is in milliseconds, so the script has five minutes. On a timeout the exit code is
    // not consulted.
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        ADD_FAILURE() << "fontTools check failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The glyph ids hb-shape gives each sequence of code points: one run of hb-shape for
// them all, each sequence a line of its text, which it shapes on its own (the
// sequences hold no line feed: control characters are never among them).
std::vector<std::vector<int>> ShapeCodes(const QString& font, const std::vector<QJsonArray>& sequences, bool vertical)
{
    QString text;
    for (const QJsonArray& codes : sequences) {
        for (const QJsonValue& c : codes) {
            // fromUcs4 turns a code point above U+FFFF into a surrogate pair, so supplementary
            // characters and variation selectors reach the text intact.
            const char32_t code = char32_t(c.toInteger());
            EXPECT_NE(code, U'\n');
            text += QString::fromUcs4(&code, 1);
        }
        text += QLatin1Char('\n');
    }
    const QString textFile = testenv::MakeTempDir(QStringLiteral("shape")) + QStringLiteral("/text.txt");
    {
        // The inner scope closes the file, which flushes it, before hb-shape is started on it.
        QFile f(textFile);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray bytes = text.toUtf8();
        EXPECT_EQ(f.write(bytes), bytes.size());
    }
    // With names, positions and clusters switched off a line of output is just ids, such as
    // [12|34]. The reduced font has no glyph names, and the parsing below needs bare numbers.
    QStringList args = {font, QStringLiteral("--no-glyph-names"), QStringLiteral("--no-positions"),
                        QStringLiteral("--no-clusters"), QStringLiteral("--text-file=") + textFile};
    // Script and language are fixed here because hb-shape would otherwise guess the script from
    // each line's characters, and the lookups applied could then vary from line to line.
    if (vertical)
        args << QStringLiteral("--direction=ttb") << QStringLiteral("--features=vert")
             << QStringLiteral("--script=Hira") << QStringLiteral("--language=ja");
    QProcess p;
    p.start(kHbShape, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::vector<std::vector<int>> shaped;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        // The brackets are cut off and the rest split at the bars: [12|34] has 7 characters,
        // mid(1, 5) leaves 12|34, and the result is {12, 34}.
        const QString out = line.trimmed();
        std::vector<int> glyphs;
        for (const QString& g : out.mid(1, out.size() - 2).split(u'|', Qt::SkipEmptyParts))
            glyphs.push_back(g.toInt());
        shaped.push_back(std::move(glyphs));
    }
    return shaped;
}

// A failed open is recorded as a test failure, but the document is returned all the same, so the
// pointer is never null.
std::unique_ptr<CKanvelDoc> OpenFont(const QString& path)
{
    auto doc = std::make_unique<CKanvelDoc>();
    EXPECT_TRUE(doc->OnOpenDocument(path)) << path.toStdString();
    return doc;
}

// The label becomes the suffix of the generated test name, so it must be unique and hold only
// characters GoogleTest accepts there. The two flags state what the source font is known to
// contain, so that a check cannot pass merely because there was nothing to look at.
struct MinimizeCase {
    const char* label;
    QString font;             // empty: IPAex Gothic emptied but for 300 outlines
    bool expectComposites;
    bool expectVertical;
};

class MinimizedFontReal : public ::testing::TestWithParam<MinimizeCase> {};

TEST_P(MinimizedFontReal, KeepsExactlyTheOutlinedCharactersWithTheirOutlines)
{
    const MinimizeCase& c = GetParam();
    KV_REQUIRE(fontwrite::CheckersInstalled() && QFile::exists(kHbShape)) << "ots-sanitize, fontTools and hb-shape";
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic) && QFile::exists(kWqyZenheiCollection))
        << "fonts-ipaexfont-gothic and fonts-wqy-zenhei";
    FakeHost host;
    FakeDocumentFrame frame;
    QString source = c.font;
    if (source.isEmpty()) {
        // The emptied font is produced by the same script in its other mode. Its return value is
        // not needed: a failed run has already been recorded by RunMinimizedCheck.
        source = testenv::MakeTempDir(QStringLiteral("minimized")) + QStringLiteral("/emptied.ttf");
        RunMinimizedCheck({QStringLiteral("--keep-outlines"), QStringLiteral("300"), ipafonts::kIpaexGothic, source});
    }
    const auto doc = OpenFont(source);
    const std::optional<std::vector<uint8_t>> font = doc->BuildMinimizedCmapFont();
    ASSERT_TRUE(font.has_value()) << host.Texts().join(u'\n').toStdString();
    // Building works towards a separate image and must not mark the open document as changed.
    EXPECT_FALSE(doc->IsModified());
    const QString path = fontwrite::WriteTempFile(*font, QStringLiteral("minimized.ttf"));

    const fontwrite::OtsResult ots = fontwrite::RunOts(path);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;

    const QJsonObject check = RunMinimizedCheck({source, QStringLiteral("0"), path});
    // Without this stop an empty report would satisfy several checks below, since a missing key
    // reads as an empty array.
    ASSERT_FALSE(check.isEmpty());
    EXPECT_EQ(check["mapped"].toArray(), check["expected"].toArray());
    // Two empty arrays would also be equal, so the size shows that characters really were kept,
    // even in the font with 300 outlines.
    EXPECT_GT(check["mapped"].toArray().size(), 100);
    EXPECT_TRUE(check["differing"].toArray().isEmpty()) << QJsonDocument(check["differing"].toArray()).toJson().left(400).toStdString();
    EXPECT_TRUE(check["badComponents"].toArray().isEmpty());
    EXPECT_EQ(check["composites"].toInt() > 0, c.expectComposites);
    EXPECT_EQ(check["postVersion"].toDouble(), 3.0);
    EXPECT_EQ(check["locaFormat"].toInt(), 1);
    EXPECT_FALSE(check["hasGPOS"].toBool());
    EXPECT_TRUE(check["hinting"].toBool());
    EXPECT_TRUE(check["vertDiffering"].toArray().isEmpty());
    EXPECT_EQ(!check["vertCodes"].toArray().isEmpty(), c.expectVertical);

    // Direction is an option of a whole hb-shape run, so horizontal and vertical sequences are
    // shaped in separate runs.
    for (const bool vertical : {false, true}) {
        std::vector<QJsonArray> sequences;
        std::vector<std::vector<int>> expected;
        for (const QJsonValue& line : check["shapes"].toArray()) {
            // An entry holds the code points, whether it is vertical, and the glyph ids expected
            // for it, in that order.
            const QJsonArray l = line.toArray();
            if (l[1].toBool() != vertical)
                continue;
            sequences.push_back(l[0].toArray());
            expected.emplace_back();
            for (const QJsonValue& g : l[2].toArray())
                expected.back().push_back(g.toInt());
        }
        // A font without vertical forms can leave the vertical pass with nothing to shape.
        if (sequences.empty())
            continue;
        const std::vector<std::vector<int>> shaped = ShapeCodes(path, sequences, vertical);
        // Results are matched to sequences by position, so the counts must agree before shaped[i]
        // is read.
        ASSERT_EQ(shaped.size(), sequences.size()) << (vertical ? "vertical" : "horizontal");
        for (size_t i = 0; i < sequences.size(); ++i)
            EXPECT_EQ(shaped[i], expected[i]) << QJsonDocument(sequences[i]).toJson(QJsonDocument::Compact).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, MinimizedFontReal,
    ::testing::Values(MinimizeCase{"IpaexGothic", ipafonts::kIpaexGothic, false, true},
                      MinimizeCase{"WqyZenheiComposites", kWqyZenheiCollection, true, false},
                      MinimizeCase{"IpaexGothicEmptiedBut300", QString(), false, false}),
    [](const ::testing::TestParamInfo<MinimizeCase>& info) { return std::string(info.param.label); });

// The refusal is tested twice, first on the build function itself and then through the command,
// where a file to overwrite is at stake.
TEST(MinimizedFont, EmbeddedBitmapsAreRefusedAndTheChosenFileIsUntouched)
{
    KV_REQUIRE(QFile::exists(kUmingCollection)) << "fonts-arphic-uming";
    FakeHost host;
    FakeDocumentFrame frame;
    const auto doc = OpenFont(kUmingCollection);
    EXPECT_FALSE(doc->BuildMinimizedCmapFont().has_value());
    // value() returns an empty string for an index out of range, so having no message at all fails
    // the comparison instead of reading outside the list.
    EXPECT_EQ(host.Texts().value(host.Texts().size() - 1),
              QStringLiteral("このフォントはビットマップを含んでいるため対応しておりません。"));

    // The command refuses before it asks anything or touches a file.
    const QString target = testenv::MakeTempDir(QStringLiteral("minimized")) + QStringLiteral("/old.ttf");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    // An answer is queued although no dialog should appear. If the command did ask, it would be
    // given this file, and the checks below would show it.
    host.m_saveAnswers.push_back(target);
    // The direct build above has already left its message, so the command's single message is
    // counted from here.
    const qsizetype before = host.Texts().size();
    doc->CreateMinimizedCmapFont();
    EXPECT_EQ(host.Texts().size(), before + 1);
    EXPECT_TRUE(host.m_saveDialogs.empty());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old content"));
}

// The same document goes through three stages: declined, accepted, and run again in EUDC mode.
TEST(MinimizedFont, TheCommandProposesTheTitleAndReplacesTheChosenFile)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic) && fontwrite::CheckersInstalled())
        << "fonts-ipaexfont-gothic and ots-sanitize";
    FakeHost host;
    FakeDocumentFrame frame;
    const auto doc = OpenFont(ipafonts::kIpaexGothic);
    const QString dir = testenv::MakeTempDir(QStringLiteral("minimized"));
    const QString target = dir + QStringLiteral("/out");
    {
        // The existing file carries the extension while the answer given later does not, so
        // replacing it depends on the command adding .ttf.
        QFile f(target + QStringLiteral(".ttf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    // No: nothing is built or asked.
    host.Answer(KvHost::IdNo);
    doc->CreateMinimizedCmapFont();
    EXPECT_TRUE(host.m_saveDialogs.empty());

    host.Answer(KvHost::IdYes);
    host.m_saveAnswers.push_back(target);   // the extension is added
    doc->CreateMinimizedCmapFont();
    // The count is one because the declined run added no dialog.
    ASSERT_EQ(host.m_saveDialogs.size(), 1u);
    EXPECT_TRUE(host.m_saveDialogs[0].second.endsWith(QStringLiteral("/ipaexg_cmap最小.ttf")));
    // The old content was not a font, so passing the sanitizer also proves that the file was
    // replaced.
    const fontwrite::OtsResult ots = fontwrite::RunOts(target + QStringLiteral(".ttf"));
    EXPECT_EQ(ots.exitCode, 0) << ots.output;

    // In EUDC mode the command does nothing.
    frame.EnterEudcMode();
    // No answer is queued for this run, and an unchanged message count shows that not even the
    // opening question was asked.
    const qsizetype before = host.Texts().size();
    doc->CreateMinimizedCmapFont();
    EXPECT_EQ(host.Texts().size(), before);
}

} // namespace
