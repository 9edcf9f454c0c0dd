// The whole program on a virtual display runs JScript macros from ツール > マクロ: one
// draws a contour, sets a width, catches error 2006 and saves under a new name (the
// file checked with ots-sanitize and fontTools); one leaves an error to the error
// dialog; one loops until ツール > マクロの中止, and one that never calls the program
// is ended by it too; one that takes memory without bound ends with an error. The
// macro folder is chosen with its "..." button, and a JScript and a VBScript macro of
// one name each run from their own row. A macro's NewFile makes the font it asks for
// without the wizard. Screens in test-artifacts/ (macro_dialog.png,
// macro_error.png, macro_stopped.png, macro_spin_stopped.png, macro_hungry_ended.png,
// macro_folder_dialog.png, macro_two_languages.png) to be looked at.

#include "fontwritechecks.h"
#include "macroprogram.h"
#include "require.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>
#include <utility>

namespace {

TEST_F(MacroProgram, AMacroDrawsSetsAWidthCatchesAnErrorAndSavesAs)
{
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "ots-sanitize or python3 is missing";
    const QString saved = m_display.ProgramHome() + QStringLiteral("/fonts in here/saved font.ttf");
    WriteMacro(QStringLiteral("draw.js"), QStringLiteral(
        "function Main() {\n"
        "  var d = Application.ActiveDocument;\n"
        "  if (d.TotalPoint > 0) { d.SelectAll(); d.Delete(); }\n"
        "  d.AddPoint(100, 100, 3); d.AddPoint(500, 100, 1); d.AddPoint(300, 600, 5);\n"
        "  d.Width = 777;\n"
        "  try { d.SetCode(2, 0xE7FF, false); } catch (e) { if (e.number != 2006) throw e; }\n"
        "  d.SaveAs('%1');\n"
        "}\n").arg(saved));
    StartProgramOn(m_font);
    if (HasFatalFailure())
        return;
    RunFromDialog(QStringLiteral("draw"), QStringLiteral("macro_dialog"));
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return QFile::exists(saved); }, 30000))
        << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);
    EXPECT_EQ(fontwrite::RunOts(saved).exitCode, 0) << fontwrite::RunOts(saved).output;

    // fontTools: exactly the shown glyph differs (the triangle, 777 wide), and with it
    // only its vertical substitute, which follows the outline it was made from.
    const QString compare = QStringLiteral(R"PY(
import sys
from fontTools.ttLib import TTFont
a, b = TTFont(sys.argv[1]), TTFont(sys.argv[2])
ga, gb = a['glyf'], b['glyf']
vert = {}
if 'GSUB' in b:
    for lookup in b['GSUB'].table.LookupList.Lookup:
        for sub in lookup.SubTable:
            vert.update(getattr(sub, 'mapping', None) or {})
changed = []
for name in a.getGlyphOrder():
    pa = list(ga[name].getCoordinates(ga)[0]) if ga[name].numberOfContours > 0 else []
    pb = list(gb[name].getCoordinates(gb)[0]) if gb[name].numberOfContours > 0 else []
    if pa != pb or a['hmtx'][name][0] != b['hmtx'][name][0]:
        changed.append(name)
main = [n for n in changed if n not in vert.values()]
others = [n for n in changed if n in vert.values()]
print(len(main), len(others) <= 1 and all(vert.get(main[0]) == n for n in others) if main else False)
if main:
    g = gb[main[0]]
    print([tuple(p) for p in g.getCoordinates(gb)[0]], list(g.getCoordinates(gb)[2]), b['hmtx'][main[0]][0], g.numberOfContours)
)PY");
    QProcess python;
    python.start(fontwrite::kPython, {QStringLiteral("-c"), compare, m_font, saved});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString() << python.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("1 True"));
    EXPECT_EQ(lines[1], QStringLiteral("[(100, 100), (500, 100), (300, 600)] [1, 1, 1] 777 1"));
}

TEST_F(MacroProgram, AnUnhandledErrorShowsItsLineAndTheStopEndsALoop)
{
    WriteMacro(QStringLiteral("broken.js"), QStringLiteral("function Main() {\n  var d = Application.ActiveDocument;\n  d.GetPointX(-1);\n}\n"));
    WriteMacro(QStringLiteral("loop.js"), QStringLiteral(
        "function Main() {\n  var d = Application.ActiveDocument;\n"
        "  for (;;) { Application.PeekAndPumpMessage(); d.SetCode(2, d.GetCode2(2), false); }\n}\n"));
    StartProgramOn(m_font);
    if (HasFatalFailure())
        return;

    RunFromDialog(QStringLiteral("broken"));
    QString error = m_display.WaitForWindow(QStringLiteral("^スクリプトエラー$"), 15000);
    ASSERT_FALSE(error.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("macro_error")).isEmpty());
    CloseWithReturn(error, QStringLiteral("^スクリプトエラー$"));
    if (HasFatalFailure())
        return;

    RunFromDialog(QStringLiteral("loop"));
    QThread::msleep(1500);
    EXPECT_TRUE(m_display.ProgramWindows(QStringLiteral("^スクリプトエラー$")).isEmpty()) << "the loop ended by itself";
    m_display.Focus(m_main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+t"), QStringLiteral("s")}));
    error = m_display.WaitForWindow(QStringLiteral("^スクリプトエラー$"), 15000);
    ASSERT_FALSE(error.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("macro_stopped")).isEmpty());
    m_display.Focus(error);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    EXPECT_TRUE(m_display.ProgramRunning());
}

// The macro folder chosen with its "..." button in the folder dialog, then one macro
// name in both languages: the list shows the two files apart, each row runs its own
// file, and マクロの再実行 runs again the one that ran last. Each macro saves the font
// under a name of its own, which shows which one ran.
TEST_F(MacroProgram, TheFolderButtonChoosesTheFolderAndEachOfTwoSameNamedMacrosRunsItsOwn)
{
    const QString chosen = m_display.ProgramHome() + QStringLiteral("/two languages");
    ASSERT_TRUE(QDir().mkpath(chosen));
    const QString fonts = QFileInfo(m_font).absolutePath();
    const QString ranJs = fonts + QStringLiteral("/ran js.ttf");
    const QString ranVbs = fonts + QStringLiteral("/ran vbs.ttf");
    const auto write = [](const QString& path, const QString& text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0;
    };
    ASSERT_TRUE(write(chosen + QStringLiteral("/loop.js"),
                      QStringLiteral("function Main() { Application.ActiveDocument.SaveAs('%1'); }\n").arg(ranJs)));
    ASSERT_TRUE(write(chosen + QStringLiteral("/loop.vbs"),
                      QStringLiteral("Sub Main\n  Application.ActiveDocument.SaveAs \"%1\"\nEnd Sub\n").arg(ranVbs)));
    StartProgramOn(m_font);
    if (HasFatalFailure())
        return;

    // ツール > マクロ; the folder field (Alt+F), Tab to "...", Space.
    const auto openDialog = [&] {
        m_display.Focus(m_main);
        EXPECT_TRUE(m_display.Keys({QStringLiteral("alt+t"), QStringLiteral("m")}));
        const QString dialog = m_display.WaitForWindow(QStringLiteral("^マクロ$"), 15000);
        if (!dialog.isEmpty()) {
            m_display.Focus(dialog);
            QThread::msleep(300);
        }
        return dialog;
    };
    // The name field (Alt+M), Tab to the list, Home or End to its first or last row, and
    // Return runs it.
    const auto runRow = [&](const QString& dialog, const QString& key) {
        m_display.Focus(dialog);
        QThread::msleep(300);
        EXPECT_TRUE(m_display.Keys({QStringLiteral("alt+m"), QStringLiteral("Tab"), key}));
        QThread::msleep(300);
        EXPECT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    };
    const QString dialog = openDialog();
    ASSERT_FALSE(dialog.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("Tab"), QStringLiteral("space")}));
    const QString folderDialog = m_display.WaitForWindow(QStringLiteral("^フォルダを選択してください$"), 15000);
    ASSERT_FALSE(folderDialog.isEmpty()) << "the ... button showed no folder dialog:\n"
                                         << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("macro_folder_dialog")).isEmpty());
    ASSERT_TRUE(m_display.Type(chosen));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^フォルダを選択してください$")));
    QThread::msleep(500);
    // The list: loop.vbs above loop.js, and the chosen folder in its field.
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("macro_two_languages")).isEmpty());
    QString stored;
    m_display.InProgramHome([&stored] { RegReadString(QStringLiteral("Settings"), QStringLiteral("strMacroFolder"), stored); });
    EXPECT_EQ(stored, chosen);

    runRow(dialog, QStringLiteral("Home"));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil([&] { return QFile::exists(ranVbs); }, 30000))
        << "the first row ran nothing; windows:\n" << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);
    EXPECT_FALSE(QFile::exists(ranJs));

    const QString again = openDialog();
    ASSERT_FALSE(again.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    runRow(again, QStringLiteral("End"));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil([&] { return QFile::exists(ranJs); }, 30000))
        << "the second row ran nothing; windows:\n" << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);

    // マクロの再実行: the JScript file again, not the VBScript one.
    ASSERT_TRUE(QFile::remove(ranJs));
    ASSERT_TRUE(QFile::remove(ranVbs));
    m_display.Focus(m_main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+t"), QStringLiteral("p")}));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil([&] { return QFile::exists(ranJs); }, 30000))
        << "the rerun ran nothing; windows:\n" << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);
    EXPECT_FALSE(QFile::exists(ranVbs));
    EXPECT_TRUE(m_display.ProgramWindows(QStringLiteral("^スクリプトエラー$")).isEmpty());
    EXPECT_TRUE(m_display.ProgramRunning());
}

// With no font open, a macro's NewFile(1, True) makes a Western proportional font at
// once, no wizard asking for a person; the macro draws on its first character and
// saves it. fontTools reads the saved file as that kind of font.
TEST_F(MacroProgram, NewFileMakesTheWesternProportionalFontItAsksForWithoutTheWizard)
{
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "ots-sanitize or python3 is missing";
    const QString saved = m_display.ProgramHome() + QStringLiteral("/fonts in here/western.ttf");
    WriteMacro(QStringLiteral("newfont.vbs"), QStringLiteral(
        "Sub Main\n"
        "  Dim d\n"
        "  Set d = Application.NewFile(1, True)\n"
        "  d.AddPoint 100, 0, 3\n"
        "  d.AddPoint 500, 0, 1\n"
        "  d.AddPoint 300, 700, 5\n"
        "  d.SaveAs \"%1\"\n"
        "End Sub\n").arg(saved));
    ASSERT_TRUE(m_display.StartProgram({}));
    m_main = m_display.WaitForMainWindow();
    ASSERT_FALSE(m_main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    RunFromDialog(QStringLiteral("newfont"));
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return QFile::exists(saved); }, 30000))
        << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);
    EXPECT_EQ(fontwrite::RunOts(saved).exitCode, 0) << fontwrite::RunOts(saved).output;

    // Proportional (post's fixed-pitch flag clear), Western (no vertical metrics, no
    // kana in its character map), the triangle on A.
    const QString read = QStringLiteral(R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
cmap = f.getBestCmap()
g = f['glyf'][cmap[0x41]]
print(f['post'].isFixedPitch, 'vhea' in f, 0x3042 in cmap, [tuple(p) for p in g.getCoordinates(f['glyf'])[0]])
)PY");
    QProcess python;
    python.start(fontwrite::kPython, {QStringLiteral("-c"), read, saved});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral("0 False False [(100, 0), (500, 0), (300, 700)]"))
        << python.readAllStandardError().toStdString();
}

// A loop that never calls the program leaves the window alive, and マクロの中止 ends it
// (the engine is interrupted where it is). A macro that takes memory without bound is
// ended with an error instead of taking the process down, and one that asks a single
// call for too much, or a copyWithin over a long sparse array, is refused at once.
TEST_F(MacroProgram, TheStopEndsALoopThatNeverCallsTheProgramAndAHungryMacroIsEnded)
{
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/xclip"))) << "xclip is missing";
    WriteMacro(QStringLiteral("spin.js"), QStringLiteral("function Main() {\n  while (true) {}\n}\n"));
    WriteMacro(QStringLiteral("hungry.js"), QStringLiteral(
        "function Main() {\n  var kept = [];\n  for (;;)\n    kept.push(new Array(100000).fill(1.5));\n}\n"));
    WriteMacro(QStringLiteral("bulk.js"), QStringLiteral("function Main() {\n  var a = new Array(4294967295).fill(0);\n}\n"));
    WriteMacro(QStringLiteral("copy.js"),
               QStringLiteral("function Main() {\n  var a = [];\n  a[4294967294] = 1;\n  a.copyWithin(0, 1);\n}\n"));
    StartProgramOn(m_font);
    if (HasFatalFailure())
        return;

    RunFromDialog(QStringLiteral("spin"));
    QThread::msleep(1500);
    EXPECT_TRUE(m_display.ProgramWindows(QStringLiteral("^スクリプトエラー$")).isEmpty()) << "the loop ended by itself";
    m_display.Focus(m_main);
    QElapsedTimer sinceStop;
    sinceStop.start();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+t"), QStringLiteral("s")}));
    QString error = m_display.WaitForWindow(QStringLiteral("^スクリプトエラー$"), 15000);
    ASSERT_FALSE(error.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    std::cout << "the stop's error dialog came " << sinceStop.elapsed() << " ms after the keys\n";
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("macro_spin_stopped")).isEmpty());
    EXPECT_EQ(CopiedText(error), QStringLiteral("ユーザにより中止されました。"));
    CloseWithReturn(error, QStringLiteral("^スクリプトエラー$"));
    if (HasFatalFailure())
        return;

    RunFromDialog(QStringLiteral("hungry"));
    // Filling a gigabyte takes the engine minutes on a busy machine.
    error = m_display.WaitForWindow(QStringLiteral("^スクリプトエラー$"), 300000);
    ASSERT_FALSE(error.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("macro_hungry_ended")).isEmpty());
    EXPECT_EQ(CopiedText(error), QStringLiteral("メモリが足りません。"));
    CloseWithReturn(error, QStringLiteral("^スクリプトエラー$"));
    EXPECT_TRUE(m_display.ProgramRunning());

    // One call that asks for more than a bulk call may make, and a copyWithin that would
    // walk a long sparse array index by index (which ended the program), are refused at
    // their line before anything is made; the font stays open in its window.
    const QString title = m_display.WindowTitle(m_main);
    const std::pair<const char*, const char*> refused[] = {{"bulk", "行番号=2\nメモリが足りません。"},
                                                           {"copy", "行番号=4\nメモリが足りません。"}};
    for (const auto& [name, text] : refused) {
        RunFromDialog(QString::fromLatin1(name));
        error = m_display.WaitForWindow(QStringLiteral("^スクリプトエラー$"), 60000);
        ASSERT_FALSE(error.isEmpty()) << name << ": " << m_display.ProgramWindowTitles().toStdString();
        EXPECT_EQ(CopiedText(error), QString::fromUtf8(text)) << name;
        CloseWithReturn(error, QStringLiteral("^スクリプトエラー$"));
        EXPECT_TRUE(m_display.ProgramRunning()) << name;
        EXPECT_EQ(m_display.WindowTitle(m_main), title) << name;
    }
}

} // namespace
