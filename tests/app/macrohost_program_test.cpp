// The whole program on a virtual display runs each macro in a process of its own: a
// macro that ends its engine's process (a copy of half a million keys), one that
// spends minutes in one call of the engine (a pattern that backtracks) and one whose
// process is ended from outside each end with their message, while the program
// keeps the unsaved edit made before them, answers its menus, and runs the next
// macro; texts of ordinary scripts are normalized and replaced as the engine does
// them, at once (4,097 half-width katakana, a VBScript Replace by text comparison of
// 131,072 characters), and a macro that wants more memory than its process may have
// ends with error 7's text. Screens in test-artifacts/ (macrohost_crashed.png,
// macrohost_stopped.png, macrohost_killed.png) to be looked at.

#include "macroprogram.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <iostream>

#include <signal.h>

namespace {

class MacroHostProgram : public MacroProgram {
protected:
    // The error dialog's text after a run; the dialog closed.
    QString ErrorAfterRun(const QString& name, int timeoutMs, const QString& screenshot = QString())
    {
        RunFromDialog(name);
        if (HasFatalFailure())
            return QStringLiteral("(no run)");
        const QString error = m_display.WaitForWindow(QStringLiteral("^スクリプトエラー$"), timeoutMs);
        if (error.isEmpty())
            return QStringLiteral("(no error dialog) ") + m_display.ProgramWindowTitles();
        QThread::msleep(300);
        if (!screenshot.isEmpty()) {
            EXPECT_FALSE(m_display.Screenshot(screenshot).isEmpty());
        }
        const QString text = CopiedText(error);
        CloseWithReturn(error, QStringLiteral("^スクリプトエラー$"));
        return text;
    }

    // The macro host processes the program started (the one that runs a macro, or
    // one kept for the next run).
    QList<qint64> HostPids() const
    {
        QList<qint64> pids;
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString& entry : entries) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number)
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            const QList<QByteArray> fields = line.mid(close + 2).split(' ');
            if (fields.size() > 1 && fields[1].toLongLong() == m_display.ProgramPid()
                && line.contains("(kanvel-macroho"))
                pids << pid;
        }
        return pids;
    }
};

TEST_F(MacroHostProgram, EachMacroEndsWithItsMessageAndTheProgramKeepsItsEditAndAnswers)
{
    // The unsaved edit: a triangle drawn by a macro and left unsaved.
    WriteMacro(QStringLiteral("edit.js"), QStringLiteral(
        "function Main() {\n  var d = Application.ActiveDocument;\n"
        "  if (d.TotalPoint > 0) { d.SelectAll(); d.Delete(); }\n"
        "  d.AddPoint(100, 100, 3); d.AddPoint(500, 100, 1); d.AddPoint(300, 600, 5);\n"
        "  throw new Error('drawn ' + d.TotalPoint);\n}\n"));
    WriteMacro(QStringLiteral("check.js"), QStringLiteral(
        "function Main() {\n  var d = Application.ActiveDocument;\n"
        "  throw new Error('kept ' + d.TotalPoint + ' ' + d.GetPointX(1) + ' ' + d.GetPointY(2));\n}\n"));
    // Half a million keys copied at once ended the engine's process.
    WriteMacro(QStringLiteral("assign.js"), QStringLiteral(
        "function Main() {\n  var n = 524288; var o = {};\n  for (var i = 0; i < n; i++) o['k' + i] = i;\n"
        "  var r = Object.assign({}, o);\n  throw new Error('copied ' + Object.keys(r).length);\n}\n"));
    // Minutes in one call that nothing inside the engine interrupts.
    WriteMacro(QStringLiteral("pattern.js"), QStringLiteral(
        "function Main() {\n  var hit = /x*y/.test('x'.repeat(1048576));\n  throw new Error('ended ' + hit);\n}\n"));
    WriteMacro(QStringLiteral("kana.js"), QStringLiteral(
        "function Main() {\n  var s = '\\uff71'.repeat(4097).normalize('NFKC');\n"
        "  throw new Error('normalized ' + s.length + ' ' + (s == '\\u30a2'.repeat(4097)));\n}\n"));
    WriteMacro(QStringLiteral("replace.vbs"), QStringLiteral(
        "Sub Main\n  Dim r\n  r = Replace(String(2^17, \"a\"), \"A\", \"b\", 1, -1, 1)\n"
        "  Err.Raise 1000, , \"replaced \" & Len(r) & \" \" & Left(r, 2) & \" \" & InStr(1, r, \"A\", 1) & \" \" & InStr(1, r, \"B\", 1)\nEnd Sub\n"));
    WriteMacro(QStringLiteral("hungry.js"), QStringLiteral(
        "function Main() {\n  var s = 'x';\n  for (;;) s += s;\n}\n"));
    WriteMacro(QStringLiteral("pump.js"), QStringLiteral(
        "function Main() {\n  for (;;) Application.PeekAndPumpMessage();\n}\n"));
    StartProgramOn(m_font);
    if (HasFatalFailure())
        return;

    EXPECT_EQ(ErrorAfterRun(QStringLiteral("edit"), 60000), QStringLiteral("行番号=5\ndrawn 3"));
    const QString kept = QStringLiteral("行番号=3\nkept 3 500 600");
    EXPECT_EQ(ErrorAfterRun(QStringLiteral("check"), 60000), kept);

    // The engine's process ends by itself: the program says so, and nothing is lost.
    const QString crashed = ErrorAfterRun(QStringLiteral("assign"), 300000, QStringLiteral("macrohost_crashed"));
    if (!crashed.startsWith(QStringLiteral("行番号=5\ncopied"))) {
        EXPECT_EQ(crashed, QStringLiteral("マクロ「assign」の実行が異常終了しました。Kanvelと開いている文書は影響を受けていません。"));
    }
    EXPECT_TRUE(m_display.ProgramRunning());
    EXPECT_EQ(ErrorAfterRun(QStringLiteral("check"), 60000), kept);

    // Minutes in one call: the window answers マクロの中止, and the macro's process is
    // ended when the macro does not end by itself.
    RunFromDialog(QStringLiteral("pattern"));
    QThread::msleep(2000);
    EXPECT_TRUE(m_display.ProgramWindows(QStringLiteral("^スクリプトエラー$")).isEmpty()) << "the call ended by itself";
    m_display.Focus(m_main);
    QElapsedTimer sinceStop;
    sinceStop.start();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+t"), QStringLiteral("s")}));
    QString error = m_display.WaitForWindow(QStringLiteral("^スクリプトエラー$"), 60000);
    ASSERT_FALSE(error.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    std::cout << "the stop's error dialog came " << sinceStop.elapsed() << " ms after the keys\n";
    QThread::msleep(300);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("macrohost_stopped")).isEmpty());
    EXPECT_EQ(CopiedText(error), QStringLiteral("ユーザにより中止されました。"));
    CloseWithReturn(error, QStringLiteral("^スクリプトエラー$"));
    if (HasFatalFailure())
        return;

    // Ordinary texts, as the engines make them.
    EXPECT_EQ(ErrorAfterRun(QStringLiteral("kana"), 60000), QStringLiteral("行番号=3\nnormalized 4097 true"));
    EXPECT_EQ(ErrorAfterRun(QStringLiteral("replace"), 60000), QStringLiteral("行番号=4\nreplaced 131072 bb 0 1"));

    // More memory than the macro's process may have.
    EXPECT_EQ(ErrorAfterRun(QStringLiteral("hungry"), 300000), QStringLiteral("メモリが足りません。"));

    // The macro's process ended from outside.
    RunFromDialog(QStringLiteral("pump"));
    QList<qint64> hosts;
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return !(hosts = HostPids()).isEmpty(); }, 30000));
    QThread::msleep(1000);
    hosts = HostPids();
    ASSERT_EQ(hosts.size(), 1);
    ::kill(pid_t(hosts[0]), SIGKILL);
    error = m_display.WaitForWindow(QStringLiteral("^スクリプトエラー$"), 60000);
    ASSERT_FALSE(error.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(300);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("macrohost_killed")).isEmpty());
    EXPECT_EQ(CopiedText(error), QStringLiteral("マクロ「pump」の実行が異常終了しました。Kanvelと開いている文書は影響を受けていません。"));
    CloseWithReturn(error, QStringLiteral("^スクリプトエラー$"));

    EXPECT_TRUE(m_display.ProgramRunning());
    EXPECT_EQ(ErrorAfterRun(QStringLiteral("check"), 60000), kept);
}

} // namespace
