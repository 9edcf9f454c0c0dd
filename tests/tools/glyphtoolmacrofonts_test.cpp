// One object-model macro written in VBScript and in JScript, run by glyphtool macro on
// copies of one font: a contour added and read back, a width set, error 2006 caught,
// the font saved under a name the macro gives. Both engines must give the same font,
// which ots-sanitize passes and fontTools reads with that contour and width.

#include "glyphtoolmacro.h"

#include "fontwritechecks.h"
#include "require.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

using namespace macrotool;

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What tests/tools/macrofonts_check.py reports on ORIGINAL against A and B: the glyphs
// each changed (fontTools' reading) and whether both hold the same tables.
void MacroFontsReport(const QString& original, const QString& a, const QString& b, QJsonObject& report)
{
    QProcess python;
    python.start(fontwrite::kPython, {testenv::SourceDir() + QStringLiteral("/tests/tools/macrofonts_check.py"),
                                      original, a, b});
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    report = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The start of a VBScript Main on the document's glyph, emptied first.
const QString kMainOnAnEmptiedGlyph = QStringLiteral(
    "Sub Main\n  Dim d\n  Set d = Application.ActiveDocument\n  If d.TotalPoint > 0 Then\n    d.SelectAll\n    d.Delete\n  End If\n");

QByteArray Compact(const QJsonValue& array)
{
    return QJsonDocument(array.toArray()).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(GlyphtoolMacroFonts, BothEnginesSaveTheSameFontFromOneObjectModelMacro)
{
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "ots-sanitize or python3 is missing";
    const QString original = CopyOwnFont(QStringLiteral("original.ttf"));
    const QString folder = testenv::MakeTempDir(QStringLiteral("saved"));
    const QString fromVbs = folder + QStringLiteral("/from vbscript.ttf");
    const QString fromJs = folder + QStringLiteral("/from jscript.ttf");

    // &HE7FF& is the Long 59391; &HE7FF alone would be the Integer -6145.
    const QString vbs = kMainOnAnEmptiedGlyph + QStringLiteral(
        "  d.AddPoint 100, 100, 3\n"
        "  d.AddPoint 500, 100, 1\n"
        "  d.AddPoint 300, 600, 5\n"
        "  MsgBox d.TotalPoint & \" \" & d.GetPointX(2) & \",\" & d.GetPointY(2) & \" \" & d.GetPointFlags(2)\n"
        "  d.Width = 777\n"
        "  MsgBox d.Width\n"
        "  On Error Resume Next\n"
        "  d.SetCode 2, &HE7FF&, False\n"
        "  MsgBox Err.Number\n"
        "  On Error GoTo 0\n"
        "  d.SaveAs \"%1\"\n"
        "End Sub\n").arg(fromVbs);
    // JScript has no message box: what the VBScript macro shows, this one checks.
    const QString js = QStringLiteral(
        "function Main() {\n"
        "  var d = Application.ActiveDocument;\n"
        "  if (d.TotalPoint > 0) { d.SelectAll(); d.Delete(); }\n"
        "  d.AddPoint(100, 100, 3);\n"
        "  d.AddPoint(500, 100, 1);\n"
        "  d.AddPoint(300, 600, 5);\n"
        "  if (d.TotalPoint != 3 || d.GetPointX(2) != 300 || d.GetPointY(2) != 600 || d.GetPointFlags(2) != 5)\n"
        "    throw new Error('read back ' + d.TotalPoint);\n"
        "  d.Width = 777;\n"
        "  if (d.Width != 777) throw new Error('width ' + d.Width);\n"
        "  var caught = 0;\n"
        "  try { d.SetCode(2, 0xE7FF, false); } catch (e) { caught = e.number; }\n"
        "  if (caught != 2006) throw new Error('caught ' + caught);\n"
        "  d.SaveAs('%1');\n"
        "}\n").arg(fromJs);

    const QByteArray before = FileBytes(original);
    MacroToolRun run = RunGlyphtoolMacro(original, vbs, QStringLiteral("draw.vbs"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "3 300,600 5\n777\n2006\n");
    run = RunGlyphtoolMacro(original, js, QStringLiteral("draw.js"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "");
    ASSERT_TRUE(QFile::exists(fromVbs) && QFile::exists(fromJs));
    EXPECT_TRUE(FileBytes(original) == before) << "the font the tool opened was written";

    for (const QString& saved : {fromVbs, fromJs}) {
        const fontwrite::OtsResult ots = fontwrite::RunOts(saved);
        EXPECT_EQ(ots.exitCode, 0) << saved.toStdString() << ": " << ots.output;
    }

    QJsonObject report;
    ASSERT_NO_FATAL_FAILURE(MacroFontsReport(original, fromVbs, fromJs, report));
    // The same bytes but for the moment of saving in head.
    EXPECT_TRUE(report.value(QStringLiteral("sameTables")).toBool());
    const QJsonArray changedByVbs = report.value(QStringLiteral("a")).toArray();
    EXPECT_EQ(changedByVbs, report.value(QStringLiteral("b")).toArray());
    ASSERT_EQ(changedByVbs.size(), 1) << QJsonDocument(report).toJson().toStdString();
    const QJsonObject glyph = changedByVbs[0].toObject();
    EXPECT_EQ(Compact(glyph.value(QStringLiteral("coords"))), QByteArray("[[100,100],[500,100],[300,600]]"));
    EXPECT_EQ(Compact(glyph.value(QStringLiteral("onCurve"))), QByteArray("[1,1,1]"));
    EXPECT_EQ(glyph.value(QStringLiteral("contours")).toInt(), 1);
    EXPECT_EQ(glyph.value(QStringLiteral("width")).toInt(), 777);
}

TEST(GlyphtoolMacroFonts, AQuestionWhetherToSaveIsPrintedAndAnsweredNo)
{
    const QString font = CopyOwnFont();
    const QByteArray before = FileBytes(font);
    const MacroToolRun run = RunGlyphtoolMacro(font, QStringLiteral(
        "Sub Main\n"
        "  Dim d\n"
        "  Set d = Application.ActiveDocument\n"
        "  d.AddPoint 10, 10, 3\n"
        "  d.AddPoint 90, 10, 1\n"
        "  d.AddPoint 50, 90, 5\n"
        "  MsgBox d.CloseAskSave\n"
        "End Sub\n"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // 2: closed without saving.
    EXPECT_EQ(run.out.toStdString(), "ﾃﾞｰﾀが変更されています。保存しますか？\n2\n");
    EXPECT_TRUE(FileBytes(font) == before) << "the font the tool opened was written";
}

TEST(GlyphtoolMacroFonts, StepsPastEitherEndRaise2009WithoutABox)
{
    // The template font maps U+0020 first and U+FFE5 last. The window's command shows
    // "文字は存在しません。" there; a macro gets the error alone and goes on.
    const MacroToolRun run = RunGlyphtoolMacro(CopyOwnFont(), QStringLiteral(
        "Sub Main\n"
        "  Dim d\n"
        "  Set d = Application.ActiveDocument\n"
        "  d.SetCode 2, &HFFE5&, False\n"
        "  On Error Resume Next\n"
        "  d.ViewNextCode\n"
        "  MsgBox Err.Number & \" \" & Hex(d.GetCode2(2))\n"
        "  Err.Clear\n"
        "  d.SetCode 2, &H20, False\n"
        "  d.ViewPreviousCode\n"
        "  MsgBox Err.Number & \" \" & Hex(d.GetCode2(2))\n"
        "  Err.Clear\n"
        "  d.ViewNextCode\n"
        "  MsgBox Err.Number & \" \" & Hex(d.GetCode2(2))\n"
        "End Sub\n"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "2009 FFE5\n2009 20\n0 21\n");
}

TEST(GlyphtoolMacroFonts, ASaveWithAContourLeftOpenIsRefusedUntilItIsClosed)
{
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "ots-sanitize or python3 is missing";
    const QString original = CopyOwnFont(QStringLiteral("original.ttf"));
    const QString font = CopyOwnFont();
    // A closed triangle, then a contour of two points still being drawn: every way of
    // saving refuses with 2003 and leaves the document modified and the file as it
    // was; closed by a third point, the contour is saved with the triangle.
    const MacroToolRun run = RunGlyphtoolMacro(font, kMainOnAnEmptiedGlyph + QStringLiteral(
        "  d.AddPoint 100, 100, 3\n"
        "  d.AddPoint 500, 100, 1\n"
        "  d.AddPoint 300, 600, 5\n"
        "  d.AddPoint 100, 700, 3\n"
        "  d.AddPoint 200, 700, 1\n"
        "  On Error Resume Next\n"
        "  d.Save\n"
        "  MsgBox \"Save \" & Err.Number & \" \" & d.Saved\n"
        "  Err.Clear\n"
        "  d.SaveAs \"%1\"\n"
        "  MsgBox \"SaveAs \" & Err.Number & \" \" & d.Saved\n"
        "  Err.Clear\n"
        "  d.Close True, \"\"\n"
        "  MsgBox \"Close \" & Err.Number & \" \" & d.Saved & \" \" & d.TotalPoint\n"
        "  On Error GoTo 0\n"
        "  d.AddPoint 150, 650, 5\n"
        "  d.Save\n"
        "  MsgBox \"Save \" & d.Saved\n"
        "End Sub\n").arg(testenv::MakeTempDir(QStringLiteral("saveas")) + QStringLiteral("/copy.ttf")));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "Save 2003 False\nSaveAs 2003 False\nClose 2003 False 5\nSave True\n");

    QJsonObject report;
    ASSERT_NO_FATAL_FAILURE(MacroFontsReport(original, font, font, report));
    const QJsonArray changed = report.value(QStringLiteral("a")).toArray();
    ASSERT_EQ(changed.size(), 1) << QJsonDocument(report).toJson().toStdString();
    const QJsonObject glyph = changed[0].toObject();
    EXPECT_EQ(Compact(glyph.value(QStringLiteral("coords"))),
              QByteArray("[[100,100],[500,100],[300,600],[100,700],[200,700],[150,650]]"));
    EXPECT_EQ(glyph.value(QStringLiteral("contours")).toInt(), 2);
}

TEST(GlyphtoolMacroFonts, CloseWithoutSavingClosesTheDocumentWithinTheCall)
{
    const QString font = CopyOwnFont();
    const QByteArray before = FileBytes(font);
    const MacroToolRun run = RunGlyphtoolMacro(font, QStringLiteral(
        "Sub Main\n"
        "  Dim d\n"
        "  Set d = Application.ActiveDocument\n"
        "  d.AddPoint 10, 10, 3\n"
        "  d.Close False, \"\"\n"
        "  MsgBox TypeName(Application.ActiveDocument)\n"
        "  On Error Resume Next\n"
        "  d.AddPoint 20, 20, 1\n"
        "  MsgBox Err.Number\n"
        "End Sub\n"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "Nothing\n2030\n");
    EXPECT_TRUE(FileBytes(font) == before) << "the font was written";
}

// ImportCSVFile reads the lines a spreadsheet writes (a comma after the last value,
// an empty field for 0), continues a contour the macro left open, and refuses a file
// with a line that is no point with an error naming that line; the glyph stays as it
// was.
TEST(GlyphtoolMacroFonts, ImportCsvReadsSpreadsheetLinesAndNamesALineThatIsNoPoint)
{
    const QString folder = testenv::MakeTempDir(QStringLiteral("pointfiles"));
    const auto write = [&folder](const char* name, const QByteArray& bytes) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    const QString header = QStringLiteral("\"種別\",\"X\",\"Y\"\r\n");
    const QString good = write("good.csv", (header + QStringLiteral("1,0,0,\r\n3,,800\r\n2,500,0,\r\n")).toUtf8());
    const QString more = write("more.csv", (header + QStringLiteral("2,200,200,\r\n")).toUtf8());
    const QString bad = write("bad.csv", (header + QStringLiteral("1,0,0\r\n2,ten,0\r\n")).toUtf8());
    const MacroToolRun run = RunGlyphtoolMacro(CopyOwnFont(), kMainOnAnEmptiedGlyph + QStringLiteral(
        "  On Error Resume Next\n"
        "  d.ImportCSVFile \"%1\"\n"
        "  MsgBox Err.Number & \" \" & d.TotalPoint & \" \" & d.GetPointX(1) & \",\" & d.GetPointY(1)\n"
        "  d.AddPoint 100, 100, 3\n"
        "  d.AddPoint 200, 100, 1\n"
        "  d.ImportCSVFile \"%2\"\n"
        "  MsgBox Err.Number & \" \" & d.TotalPoint & \" \" & d.GetPointFlags(5)\n"
        "  d.ImportCSVFile \"%3\"\n"
        "  MsgBox Err.Number & \" \" & Err.Description & \" \" & d.TotalPoint\n"
        "End Sub\n").arg(good, more, bad));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("0 3 0,800\n0 6 5\n2033 %1 の 3 行目は点のデータではありません。 6\n").arg(bad));
}

// A run of the tool leaves the user's recent-file list (the window's File menu keeps
// it in its state file) as it was.
TEST(GlyphtoolMacroFonts, TheRecentFileListStaysAsItWas)
{
    const QString state = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/TornvikSystem/Kanvel.ini");
    const QString group = QStringLiteral("Recent File List");
    {
        QSettings settings(state, QSettings::IniFormat);
        settings.setValue(group + QStringLiteral("/File1"), QStringLiteral("/somewhere/kept.ttf"));
    }
    const MacroToolRun run = RunGlyphtoolMacro(CopyOwnFont(), QStringLiteral("Sub Main\n  MsgBox 1\nEnd Sub\n"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("1\n"));
    QSettings settings(state, QSettings::IniFormat);
    settings.beginGroup(group);
    EXPECT_EQ(settings.childKeys(), QStringList{QStringLiteral("File1")});
    EXPECT_EQ(settings.value(QStringLiteral("File1")).toString(), QStringLiteral("/somewhere/kept.ttf"));
}

// PasteFont with a face that is not installed, or a character the face lacks, adds
// nothing and says why, as the window's import says it; a character the face has is
// added.
TEST(GlyphtoolMacroFonts, PasteFontSaysWhyNothingWasAdded)
{
    const QString font = CopyOwnFont();
    const QString vbs = kMainOnAnEmptiedGlyph + QStringLiteral(
        "  d.PasteFont \"No Such Face\", 2, &H6F22&\n"
        "  MsgBox \"unknown face \" & d.TotalPoint\n"
        "  d.PasteFont \"IPAexGothic\", 2, &H10FFFD&\n"
        "  MsgBox \"missing character \" & d.TotalPoint\n"
        "  d.PasteFont \"IPAexGothic\", 2, &H6F22&\n"
        "  MsgBox (d.TotalPoint > 0)\n"
        "End Sub\n");
    const MacroToolRun run = RunGlyphtoolMacro(font, vbs);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "文字情報の取得に失敗しました。\nunknown face 0\n"
                                     "文字情報の取得に失敗しました。\nmissing character 0\nTrue\n");
}
