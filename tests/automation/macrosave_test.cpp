// Saves from a macro on a disk that is full: each way a macro writes a file (Save,
// SaveAs, ExportCSVFile, a save inside Close) says the failure in the save's own
// message and raises 2035 at the macro's line, in both languages; the font's file is
// as it was, nothing is left where the new files were to go, and the font stays open
// with its edits.

#include "automationfixture.h"
#include "filefaults.h"
#include "testfiles.h"

#include "automation/jscriptengine.h"
#include "automation/vbscriptengine.h"

#include <QDir>
#include <QFileInfo>

using namespace autotest;

namespace {

// A closed triangle drawn into the shown glyph, in each language: the font is edited.
#define KV_VBS_TRIANGLE                                                                                              \
    "Sub Main\n"                                                                                                     \
    "  Dim d\n"                                                                                                      \
    "  Set d = Application.ActiveDocument\n"                                                                         \
    "  d.AddPoint 100, 100, 3\n"                                                                                     \
    "  d.AddPoint 500, 100, 1\n"                                                                                     \
    "  d.AddPoint 300, 600, 5\n"
#define KV_JS_TRIANGLE                                                                                               \
    "function Main() {\n"                                                                                            \
    "  var d = Application.ActiveDocument;\n"                                                                        \
    "  d.AddPoint(100, 100, 3); d.AddPoint(500, 100, 1); d.AddPoint(300, 600, 5);\n"

struct Language {
    const char* name;
    std::unique_ptr<KvScriptEngine> (*engine)();
    // Main catching the error of each save into its report, %1 the copy's path, %2
    // the CSV file's.
    const char* caught;
    // Main leaving the error of Save to the run: the line after it must not run.
    const char* uncaught;
    int uncaughtLine;
};

const Language kLanguages[] = {
    {"VBScript", &MakeVBScriptEngine,
     KV_VBS_TRIANGLE
     "  On Error Resume Next\n"
     "  d.Save\n"
     "  MsgBox \"Save \" & Err.Number & \" \" & Err.Description & \" \" & d.Saved\n"
     "  Err.Clear\n"
     "  d.SaveAs \"%1\"\n"
     "  MsgBox \"SaveAs \" & Err.Number & \" \" & d.Saved\n"
     "  Err.Clear\n"
     "  d.ExportCSVFile \"%2\", True\n"
     "  MsgBox \"ExportCSVFile \" & Err.Number\n"
     "  Err.Clear\n"
     "  d.Close True, \"\"\n"
     "  MsgBox \"Close \" & Err.Number & \" \" & (Application.ActiveDocument Is Nothing) & \" \" & d.TotalPoint\n"
     "End Sub\n",
     KV_VBS_TRIANGLE
     "  d.Save\n"
     "  d.AddPoint 100, 700, 3\n"
     "End Sub\n",
     7},
    {"JScript", &MakeJScriptEngine,
     KV_JS_TRIANGLE
     "  var error = function (call) { try { call(); return 0; } catch (e) { return e.number; } };\n"
     "  var lines = [];\n"
     "  try { d.Save(); lines.push('Save 0'); }\n"
     "  catch (e) { lines.push('Save ' + e.number + ' ' + e.description + ' ' + (d.Saved ? 'True' : 'False')); }\n"
     "  lines.push('SaveAs ' + error(function () { d.SaveAs('%1'); }) + ' ' + (d.Saved ? 'True' : 'False'));\n"
     "  lines.push('ExportCSVFile ' + error(function () { d.ExportCSVFile('%2', true); }));\n"
     "  lines.push('Close ' + error(function () { d.Close(true, ''); }) + ' '\n"
     "             + (Application.ActiveDocument == null ? 'True' : 'False') + ' ' + d.TotalPoint);\n"
     "  throw new Error(lines.join('\\n'));\n"
     "}\n",
     KV_JS_TRIANGLE
     "  d.Save();\n"
     "  d.AddPoint(100, 700, 3);\n"
     "}\n",
     4},
};

} // namespace

TEST(MacroSave, ASaveOnAFullDiskRaises2035AtTheMacrosLine)
{
    const QString writeFailed = QStringLiteral("ファイル%1の書き込みに失敗しました。\n原因：ディスクの空き容量が足りない");
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        AutomationShell shell;
        ASSERT_NE(shell.OpenOwnFont(), nullptr);
        CKanvelDoc* doc = shell.frame->m_pOutlineDoc;
        ASSERT_NE(doc, nullptr);
        shell.Char().m_arrPoints.clear();
        const QString font = doc->GetPathName();
        const QString dir = QFileInfo(font).absolutePath();
        const QByteArray before = testfiles::ReadAll(font);
        const QString copy = dir + QStringLiteral("/copy.ttf");
        const QString csv = dir + QStringLiteral("/points.csv");
        const QString caught = QString::fromUtf8(language.caught).arg(copy, csv);
        KvScriptError error;
        {
            filefaults::FailingDisk full({.writeError = ENOSPC});
            error = RunScriptText(language.engine(), caught, shell.Application());
        }
        // Each failure shows the save's message, and the macro's next line sees 2035.
        const QStringList reports = {
            QStringLiteral("Save 2035 ファイルの保存に失敗しました。 False"),
            QStringLiteral("SaveAs 2035 False"),
            QStringLiteral("ExportCSVFile 2035"),
            QStringLiteral("Close 2035 False 3"),
        };
        const QStringList messages = {writeFailed.arg(font), writeFailed.arg(copy), writeFailed.arg(csv),
                                      writeFailed.arg(font)};
        if (QLatin1String(language.name) == QLatin1String("VBScript")) {
            EXPECT_EQ(error.number, -1) << error.description.toStdString();
            QStringList expected;
            for (qsizetype i = 0; i < reports.size(); ++i)
                expected << messages[i] << reports[i];
            EXPECT_EQ(shell.host.Texts(), expected);
        } else {
            EXPECT_TRUE(error.description.endsWith(reports.join(u'\n'))) << error.description.toStdString();
            EXPECT_EQ(shell.host.Texts(), messages);
        }
        EXPECT_EQ(testfiles::ReadAll(font), before);
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(font).fileName()});
        ASSERT_EQ(shell.FrameCount(), 1);
        EXPECT_TRUE(doc->IsModified());

        // Left to the run, the error stops the macro at the line of the save.
        shell.host.m_messages.clear();
        shell.Char().m_arrPoints.clear();
        {
            filefaults::FailingDisk full({.writeError = ENOSPC});
            error = RunScriptText(language.engine(), QString::fromUtf8(language.uncaught), shell.Application());
        }
        EXPECT_EQ(error.number, kAutoErrSaveFailed);
        EXPECT_EQ(error.line, language.uncaughtLine);
        EXPECT_EQ(shell.host.Texts(), QStringList{writeFailed.arg(font)});
        EXPECT_EQ(shell.Char().m_arrPoints.size(), 3u);
        EXPECT_EQ(testfiles::ReadAll(font), before);
    }
}
