// glyphtool copy and glyphtool filter on a real font, checked from outside: all of
// IPAex Gothic (em 2048) copied into a new em-1024 font and then again into that
// font (now one the program made) has every outline and advance the source's
// scaled, halves away from zero (fontTools, within one unit); HarfBuzz maps the
// characters and the vertical forms; ots-sanitize passes. A filter gives the same
// points through glyphtool filter as through a copy. Bitmaps reach a destination
// only when its strikes were saved in the bitmap mode now set.

#include "programrun.h"
#include "fakehost.h"
#include "fontwritechecks.h"
#include "ipafonts.h"
#include "require.h"
#include "testenv.h"
#include "testfiles.h"

#include "document/batchcopy.h"
#include "document/kanveldoc.h"
#include "document/kvlcsvfile.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>

namespace {

using CopyToolRun = programrun::ProgramRun;

CopyToolRun RunGlyphTool(const QStringList& arguments)
{
    return programrun::Run(programrun::GlyphTool(), arguments);
}

QString RunChecker(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(240000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

QJsonObject CompareWithSource(const QString& source, const QString& dest)
{
    const QString out = RunChecker(fontwrite::kPython,
                                   {testenv::SourceDir() + QStringLiteral("/tests/document/batchcopy_check.py"), source,
                                    dest});
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

// The glyph ids hb-shape gives a text, in order.
QStringList ShapedGlyphs(const QString& font, const QString& text, bool vertical)
{
    QStringList args{QStringLiteral("--no-glyph-names"), QStringLiteral("--no-positions"),
                     QStringLiteral("--no-clusters"), font, text};
    if (vertical)
        args.prepend(QStringLiteral("--direction=ttb"));
    QString out = RunChecker(QStringLiteral("hb-shape"), args).trimmed();
    out.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return out.split(QLatin1Char('|'));
}

} // namespace

TEST(BatchCopyTool, AllOfARealFontIntoANewFontAndIntoOneTheProgramMade)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";
    KV_REQUIRE(QFileInfo::exists(QStringLiteral("/usr/bin/hb-shape"))) << "hb-shape is missing";
    const QString dir = testenv::MakeTempDir(QStringLiteral("copytool"));
    const QString dest = dir + QStringLiteral("/copy1024.ttf");

    auto checkAgainstSource = [&] {
        const QString ots = RunChecker(fontwrite::kOts, {dest, QStringLiteral("/dev/null")});
        EXPECT_TRUE(ots.contains(QStringLiteral("successfully"))) << ots.toStdString();
        const QJsonObject result = CompareWithSource(ipafonts::kIpaexGothic, dest);
        EXPECT_GT(result.value(QStringLiteral("compared")).toInt(), 7000);
        EXPECT_EQ(result.value(QStringLiteral("bad_points")).toInt(-1), 0)
            << QJsonDocument(result).toJson().toStdString();
        EXPECT_EQ(result.value(QStringLiteral("bad_advances")).toInt(-1), 0);
        EXPECT_GT(result.value(QStringLiteral("vertical_compared")).toInt(), 100);
        EXPECT_EQ(result.value(QStringLiteral("bad_vertical")).toInt(-1), 0);
    };
    const CopyToolRun made = RunGlyphTool({QStringLiteral("copy"), QStringLiteral("--em"), QStringLiteral("1024"),
                                           ipafonts::kIpaexGothic, dest});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    {
        SCOPED_TRACE("a new font");
        checkAgainstSource();
    }
    // Into the font just made (now an existing font of the program's own): all again.
    const CopyToolRun again = RunGlyphTool({QStringLiteral("copy"), ipafonts::kIpaexGothic, dest});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    {
        SCOPED_TRACE("a font the program made");
        checkAgainstSource();
    }

    // HarfBuzz: the characters map to glyphs, and the vertical forms replace the
    // punctuation in vertical text.
    const QStringList horizontal = ShapedGlyphs(dest, QStringLiteral("口、。「"), false);
    const QStringList vertical = ShapedGlyphs(dest, QStringLiteral("口、。「"), true);
    ASSERT_EQ(horizontal.size(), 4);
    ASSERT_EQ(vertical.size(), 4);
    EXPECT_FALSE(horizontal.contains(QStringLiteral("0")));
    for (int i = 1; i < 4; ++i)
        EXPECT_NE(vertical[i], horizontal[i]) << i;
}

TEST(BatchCopyTool, CopyingIntoAFontOfTheProgramsOwnKeepsItsNames)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";
    const QString dir = testenv::MakeTempDir(QStringLiteral("copynames"));
    const QString made = dir + QStringLiteral("/made.ttf");
    const QString middle = dir + QStringLiteral("/middle.ttf");
    ASSERT_EQ(RunGlyphTool({QStringLiteral("copy"), QStringLiteral("--range"), QStringLiteral("41-42"),
                            ipafonts::kIpaexGothic, made})
                  .exitCode,
              0);
    // A middle-weight font of two fonts the program made is a destination too.
    const QString other = dir + QStringLiteral("/other.ttf");
    ASSERT_TRUE(QFile::copy(made, other));
    const CopyToolRun built =
        RunGlyphTool({QStringLiteral("middle"), made, other, QStringLiteral("50"), middle});
    ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();

    for (const QString& dest : {made, middle}) {
        SCOPED_TRACE(dest.toStdString());
        const QJsonArray before = fontwrite::NameRecords(dest);
        ASSERT_GE(before.size(), 20);
        const CopyToolRun copied = RunGlyphTool({QStringLiteral("copy"), QStringLiteral("--range"),
                                                 QStringLiteral("3042-3042"), ipafonts::kIpaexGothic, dest});
        ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
        EXPECT_EQ(fontwrite::NameRecords(dest), before);
        const QString ots = RunChecker(fontwrite::kOts, {dest, QStringLiteral("/dev/null")});
        EXPECT_TRUE(ots.contains(QStringLiteral("successfully"))) << ots.toStdString();
    }
}

TEST(BatchCopyTool, AFilterGivesTheSamePointsThroughTheFilterVerbAndACopy)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    const QString dir = testenv::MakeTempDir(QStringLiteral("filtertool"));
    for (const char* name : {"bold", "slim", "hollow"}) {
        SCOPED_TRACE(name);
        const QString plugin = testenv::BinaryDir() + QStringLiteral("/Filter/%1.so").arg(QLatin1String(name));
        KV_REQUIRE(QFileInfo::exists(plugin)) << "the filter plug-ins are not built";
        const QString csv = dir + QStringLiteral("/%1.csv").arg(QLatin1String(name));
        const QString dest = dir + QStringLiteral("/%1.ttf").arg(QLatin1String(name));
        // 口 (U+53E3) into a new font of the source's em, so that nothing is scaled.
        const CopyToolRun filtered =
            RunGlyphTool({QStringLiteral("filter"), ipafonts::kIpaexGothic, QStringLiteral("53E3"), plugin, csv});
        ASSERT_EQ(filtered.exitCode, 0) << filtered.err.toStdString();
        const CopyToolRun copied =
            RunGlyphTool({QStringLiteral("copy"), QStringLiteral("--em"), QStringLiteral("2048"),
                          QStringLiteral("--range"), QStringLiteral("53E3-53E3"), QStringLiteral("--filter"), plugin,
                          ipafonts::kIpaexGothic, dest});
        ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();

        std::vector<CGlyphPoint> expected;
        int advance = 0;
        ASSERT_TRUE(CKVLCSVFile::ReadGlyphPoints(csv, expected, advance));
        CKanvelDoc doc;
        QFile f(dest);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ASSERT_TRUE(doc.ReadFontFileForBatch(
            LargeByteBuffer::CopyOf(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size()))),
            dest));
        std::vector<CGlyphPoint> got;
        doc.ReadGlyphOfIndex(got, doc.FindGlyphIndex(0x53E3, 0, kCodeTypeUnicode, false), doc.m_fontFile.Reader());
        ASSERT_EQ(got.size(), expected.size());
        // The written glyph stands at its own left side bearing: compare relative to
        // the first point.
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x - got[0].x, expected[i].x - expected[0].x) << i;
            EXPECT_EQ(got[i].y, expected[i].y) << i;
            EXPECT_EQ(got[i].IsOnCurve(), expected[i].IsOnCurve()) << i;
        }
    }
}

TEST(BatchCopyTool, AGlyphWithoutPointsSendsNothingToTheFilter)
{
    // The space has no glyph data: its loca offset is where the next glyph's begin.
    // Nothing is sent; bold's empty result is dropped and hollow's box replaces the
    // empty outline.
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    const QString dir = testenv::MakeTempDir(QStringLiteral("filterspace"));
    for (const auto& [name, points] : {std::pair{"bold", size_t(0)}, std::pair{"hollow", size_t(4)}}) {
        SCOPED_TRACE(name);
        const QString plugin = testenv::BinaryDir() + QStringLiteral("/Filter/%1.so").arg(QLatin1String(name));
        KV_REQUIRE(QFileInfo::exists(plugin)) << "the filter plug-ins are not built";
        const QString csv = dir + QStringLiteral("/%1.csv").arg(QLatin1String(name));
        const CopyToolRun filtered =
            RunGlyphTool({QStringLiteral("filter"), ipafonts::kIpaexGothic, QStringLiteral("20"), plugin, csv});
        ASSERT_EQ(filtered.exitCode, 0) << filtered.err.toStdString();
        // The advance, the heading, and a line a point.
        QFile written(csv);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(size_t(written.readAll().count("\r\n")), 2 + points);
    }
}

TEST(BatchCopyTool, BitmapsOfACollectionMemberRenderAsTheSourcesInFreeType)
{
    const QString wqy = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
    KV_REQUIRE(QFileInfo::exists(wqy)) << "WenQuanYi Zen Hei is not installed";
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(RunChecker(fontwrite::kPython, {QStringLiteral("-c"), QStringLiteral("import freetype; print('ok')")})
                   .startsWith(QStringLiteral("ok")))
        << "FreeType's python binding is missing";
    const QString dir = testenv::MakeTempDir(QStringLiteral("copybitmaps"));
    const QString script = testenv::SourceDir() + QStringLiteral("/tests/document/batchcopy_bitmaps.py");
    // A font of the program's own lends its hinting programs to the fixture: the
    // member cut down to three characters with its five strikes (12 to 16 pixels).
    const QString own = dir + QStringLiteral("/own.ttf");
    ASSERT_EQ(RunGlyphTool({QStringLiteral("copy"), QStringLiteral("--range"), QStringLiteral("41-41"),
                            ipafonts::kIpaexGothic, own})
                  .exitCode,
              0);
    const QString fixture = dir + QStringLiteral("/fixture.ttf");
    RunChecker(fontwrite::kPython, {script, QStringLiteral("make"), wqy, QStringLiteral("2"), own, fixture,
                                    QStringLiteral("53E3"), QStringLiteral("4E2D"), QStringLiteral("41")});
    ASSERT_TRUE(QFileInfo::exists(fixture));
    // FreeType's pictures at the five sizes, from one run of the script.
    auto render = [&](const QString& font, int index, const char* code) {
        const QString out = RunChecker(fontwrite::kPython, {script, QStringLiteral("render"), font, QString::number(index),
                                                            QLatin1String(code), QStringLiteral("12,13,14,15,16")});
        std::map<int, QString> pictures;
        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), 5) << out.toStdString();
        for (int ppem = 12; ppem <= 16; ++ppem)
            pictures[ppem] = lines.value(ppem - 12);
        return pictures;
    };
    const std::map<int, QString> before = render(fixture, 0, "4E2D");

    // 口 of the member onto 中 of the fixture.
    const QString list = dir + QStringLiteral("/pairs.csv");
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("53E3,4E2D\r\n");
    }
    const QStringList copyBitmaps{QStringLiteral("copy"), QStringLiteral("--member"), QStringLiteral("2"),
                                  QStringLiteral("--bitmaps"), QStringLiteral("--list"), list, wqy, fixture};

    // The fixture's strikes of odd size hold images of their own, as a font saved with
    // strikes kept apart does: while they are saved together (the default), no bitmap
    // is copied into it, after a question that may also stop the run.
    const QString modeMessage = QStringLiteral(
        "コピー先ファイルを保存した時のビットマップ作成モードが現在の設定と異なるため、ビットマップはコピーされません。");
    {
        FakeHost host;
        host.m_memberAnswers.push_back(2);
        host.Answer(KvHost::IdCancel);
        const QByteArray before = testfiles::ReadAll(fixture);
        KvBatchCopySettings s;
        s.sourcePath = wqy;
        s.destinationPath = fixture;
        s.useList = true;
        s.rows = {KvCopyRow{0x53E3, 0, 0x4E2D, 0, true, true}};
        s.copyBitmaps = true;
        KvBatchCopyUi ui;
        EXPECT_EQ(RunBatchCopy(s, ui), KvBatchCopyOutcome::Cancelled);
        EXPECT_TRUE(host.Texts().contains(modeMessage)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(testfiles::ReadAll(fixture), before);
    }
    const CopyToolRun withoutBitmaps = RunGlyphTool(copyBitmaps);
    ASSERT_EQ(withoutBitmaps.exitCode, 0) << withoutBitmaps.err.toStdString();
    EXPECT_TRUE(withoutBitmaps.err.contains(modeMessage)) << withoutBitmaps.err.toStdString();
    EXPECT_EQ(render(fixture, 0, "4E2D"), before);

    // Kept apart, every strike receives the source's image.
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("Debug"), QStringLiteral("EmbeddedBitmapSeparately"), 1));
    const CopyToolRun run = RunGlyphTool(copyBitmaps);
    RegDeleteValue(QStringLiteral("Debug"), QStringLiteral("EmbeddedBitmapSeparately"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(modeMessage));
    const std::map<int, QString> after = render(fixture, 0, "4E2D");
    const std::map<int, QString> source = render(wqy, 2, "53E3");
    for (int ppem = 12; ppem <= 16; ++ppem) {
        SCOPED_TRACE(ppem);
        const QString& got = after.at(ppem);
        ASSERT_TRUE(got.contains(QStringLiteral("\"bitmap\": true"))) << got.toStdString();
        EXPECT_EQ(got, source.at(ppem));
        EXPECT_NE(got, before.at(ppem));
    }
}

// A new font's em: one of the five the dialog offers, each written as asked (fontTools
// reads it back, ots-sanitize passes); any other is refused before anything is read
// or written, with the reason (the tool printed only its internal refusal and ended
// with 1). Metrics given for a new font are checked as the dialog checks them, with
// its messages.
TEST(BatchCopyTool, ANewFontsEmIsOneOfTheTemplatesOrTheToolSaysWhy)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";
    const QString dir = testenv::MakeTempDir(QStringLiteral("copyem"));
    const auto copy = [&](const QStringList& options, const QString& dest) {
        return RunGlyphTool(QStringList{QStringLiteral("copy"), QStringLiteral("--range"), QStringLiteral("41-43")}
                            + options + QStringList{ipafonts::kIpaexGothic, dest});
    };
    const auto unitsPerEm = [](const QString& font) {
        return RunChecker(fontwrite::kPython, {QStringLiteral("-c"),
                                               QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\n"
                                                              "print(TTFont(sys.argv[1])['head'].unitsPerEm)"),
                                               font})
            .trimmed();
    };
    for (const char* em : {"256", "2048", "4096"}) {
        SCOPED_TRACE(em);
        const QString dest = dir + QStringLiteral("/em%1.ttf").arg(QLatin1String(em));
        const CopyToolRun run = copy({QStringLiteral("--em"), QLatin1String(em)}, dest);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("of 3 characters copied"))) << run.out.toStdString();
        EXPECT_EQ(unitsPerEm(dest), QLatin1String(em));
        const fontwrite::OtsResult ots = fontwrite::RunOts(dest);
        EXPECT_EQ(ots.exitCode, 0) << ots.output;
    }
    const QStringList made = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    struct Refused {
        QStringList options;
        int exitCode;
        QString said;
    };
    const QString emReason = QStringLiteral("a new font's em is 256, 512, 1024, 2048 or 4096");
    const Refused refused[] = {
        {{QStringLiteral("--em"), QStringLiteral("1000")}, 2, emReason},
        {{QStringLiteral("--em"), QStringLiteral("2000")}, 2, emReason},
        {{QStringLiteral("--em"), QStringLiteral("1000"), QStringLiteral("--eudc")}, 2, emReason},
        {{QStringLiteral("--em"), QStringLiteral("8192")}, 2, emReason},
        {{QStringLiteral("--em"), QStringLiteral("1k")}, 2, emReason},
        {{QStringLiteral("--ascent"), QStringLiteral("100"), QStringLiteral("--descent"), QStringLiteral("30")}, 1,
         QStringLiteral("アセントには512～1024の値を設定してください")},
        {{QStringLiteral("--em"), QStringLiteral("2048"), QStringLiteral("--ascent"), QStringLiteral("1800"),
          QStringLiteral("--descent"), QStringLiteral("1100")},
         1, QStringLiteral("ディセントには0～1024の値を設定してください")},
        {{QStringLiteral("--ascent"), QStringLiteral("high"), QStringLiteral("--descent"), QStringLiteral("30")}, 2,
         QStringLiteral("usage: glyphtool copy")},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.options.join(u' ').toStdString());
        const CopyToolRun run = copy(r.options, dir + QStringLiteral("/refused.ttf"));
        EXPECT_EQ(run.exitCode, r.exitCode);
        EXPECT_TRUE(run.err.contains(r.said)) << run.err.toStdString();
        EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), made);
    }
    // Into an existing font the metrics are not asked for (the dialog disables them).
    const CopyToolRun into = copy({QStringLiteral("--ascent"), QStringLiteral("100"), QStringLiteral("--descent"),
                                   QStringLiteral("30")},
                                  dir + QStringLiteral("/em2048.ttf"));
    EXPECT_EQ(into.exitCode, 0) << into.err.toStdString();
}
