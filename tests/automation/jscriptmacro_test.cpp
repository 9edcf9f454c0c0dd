// JScript macros through the host: the member tables from a script, errors a script
// catches or leaves to the error dialog, the running and stop flags, and the macro
// commands with their dialogs.

#include "automationfixture.h"
#include "labelmnemonics.h"
#include "testenv.h"

#include "automation/jscriptengine.h"
#include "automation/vbscriptengine.h"
#include "automation/macrodialogs.h"
#include "automation/macrofiles.h"
#include "document/templatefonts.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "platform/folderdialog.h"
#include "platform/settingsstore.h"
#include "shell/mainframe.h"
#include "waitallowance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJSEngine>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <iostream>

#include <sys/resource.h>

using namespace autotest;

namespace {

KvScriptError RunJs(const QString& text, const KvAutoObjectPtr& application, std::function<bool()> stop = {})
{
    return RunScriptText(MakeJScriptEngine(), text, application, std::move(stop));
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(JScriptMacro, DrivesTheDocumentCatchesErrorsAndReportsLines)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    shell.Char().m_arrPoints.clear();
    const KvScriptError ok = RunJs(QStringLiteral(
        "function Main() {\n"
        "  var doc = Application.activedocument;\n"
        "  doc.AddPoint(0, 0, 3); doc.addpoint(500, 0, 1); doc.AddPoint(250, 400, 5);\n"
        "  try { doc.SetCode(2, 0xE000, false); } catch (e) { caught = e.number + ':' + e.description; }\n"
        "  if (caught != '2006:指定された文字は無効です。') throw new Error(caught);\n"
        "  if (Application + '' != 'Kanvel' || doc.TotalPoint != 3 || doc.GetPointFlags(2) != 5) throw new Error('x');\n"
        "}\nvar caught = '';\n"), shell.Application());
    EXPECT_EQ(ok.number, -1) << ok.description.toStdString();
    ASSERT_EQ(shell.Char().m_arrPoints.size(), 3u);
    EXPECT_EQ(shell.Char().m_arrPoints[2].flags, 0x0201);

    struct Case {
        QString text;
        bool entryMissing;
        int line;
        int number;
        QString shown;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("function Other() {}\n"), true, 0, 0, QStringLiteral("マクロの内容が無効です")},
        {QStringLiteral("function Main() {\n  var d = Application.ActiveDocument;\n  d.GetPointX(99);\n}\n"), false, 3,
         2008, QStringLiteral("行番号=3\r\n指定されたインデックスに点はありません。")},
        {QStringLiteral("function Main() {\n\n  Application.NoSuch();\n}\n"), false, 3, kAutoErrNoMember, QString()},
        {QStringLiteral("function Main() {\n  Application.Name = 'x';\n}\n"), false, 2, kAutoErrSetNotSupported, QString()},
        {QStringLiteral("function Main() {\n  var x = ;\n}\n"), false, 2, 0, QString()},
    };
    for (const Case& c : cases) {
        const KvScriptError error = RunJs(c.text, shell.Application());
        EXPECT_EQ(error.entryMissing, c.entryMissing) << c.text.toStdString();
        EXPECT_EQ(error.line, c.line) << c.text.toStdString();
        if (c.number) {
            EXPECT_EQ(error.number, c.number) << c.text.toStdString() << error.description.toStdString();
        }
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(ScriptErrorText(error), c.shown);
        }
    }
    // The script sees only the objects it is given.
    const KvScriptError isolated = RunJs(QStringLiteral(
        "function Main() { if (typeof require != 'undefined' || typeof Qt != 'undefined' || typeof ActiveXObject != 'undefined') throw new Error('leak'); }"),
        shell.Application());
    EXPECT_EQ(isolated.number, -1) << isolated.description.toStdString();
}

TEST(JScriptMacro, StopEndsALoopThatPumpsAndFlagsClearOnEveryPath)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    // A loop that only pumps ends once the stop is asked for.
    int calls = 0;
    const KvScriptError stopped = RunJs(
        QStringLiteral("function Main() { for (;;) Application.PeekAndPumpMessage(); }"), shell.Application(),
        [&calls] { return ++calls > 50; });
    EXPECT_EQ(stopped.number, 3000);
    EXPECT_EQ(ScriptErrorText(stopped), QStringLiteral("ユーザにより中止されました。"));

    // Through the host: a run that fails shows the error dialog, and both flags are
    // clear afterwards; while it ran they were set and the window refused to close.
    bool runningSeen = false;
    bool closeRefused = false;
    int dialogs = 0;
    QString shown;
    shelltest::WhenModal<CScriptErrMesDlg>([&](CScriptErrMesDlg* dialog) {
        shown = shelltest::ControlById<QPlainTextEdit>(dialog, 1247)->toPlainText();
        dialog->accept();
    }, &dialogs);
    auto* probe = new QTimer(shell.frame);
    QObject::connect(probe, &QTimer::timeout, [&] {
        if (shell.frame->m_bMacroRunning && !runningSeen) {
            runningSeen = true;
            closeRefused = !shell.frame->QueryClose();
            CommandRouter().Execute(kvcmd::kMacroStop);
        }
    });
    probe->start(10);
    RunMacro(*shell.frame, false, QStringLiteral("App"), QStringLiteral("Main"),
             QStringLiteral("function Main() {\n  for (;;) { App.PeekAndPumpMessage(); App.ActiveDocument.ViewNextCode(); }\n}\n"));
    probe->stop();
    EXPECT_TRUE(runningSeen);
    EXPECT_TRUE(closeRefused);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(shown, QStringLiteral("行番号=2\nユーザにより中止されました。"));
    EXPECT_FALSE(shell.frame->m_bMacroRunning);
    EXPECT_FALSE(shell.frame->m_bMacroStopRequest);
    ASSERT_TRUE(shell.host.m_messages.size() >= 1);
    EXPECT_EQ(shell.host.m_messages.back().text, QStringLiteral("マクロを実行中です。終了するまでお待ちください。"));

    // A language with no engine: the notice, and the flags clear.
    RegisterScriptEngine(KvScriptLanguage::VBScript, {});
    int notices = 0;
    shelltest::WhenModal<CMesScriptControlDlg>([](CMesScriptControlDlg* dialog) { dialog->accept(); }, &notices);
    RunMacro(*shell.frame, true, QStringLiteral("Application"), QStringLiteral("Main"), QStringLiteral("Sub Main\nEnd Sub"));
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(shell.frame->m_bMacroRunning);
    RegisterScriptEngine(KvScriptLanguage::VBScript, [] { return MakeVBScriptEngine(); });
}

TEST(JScriptMacro, MacroCommandRunsTheChosenFileAndRerunReadsItAgain)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    shell.Char().m_arrPoints.clear();
    const QString folder = testenv::MakeTempDir();
    RegWriteString(QStringLiteral("Settings"), QStringLiteral("strMacroFolder"), folder);
    // UTF-8 without a mark, the name listed in its own case.
    WriteFile(folder + QStringLiteral("/点を追加.JS"),
              QStringLiteral("// 点を三つ\nfunction Main() { var d = Application.ActiveDocument; d.AddPoint(0,0,3); d.AddPoint(9,0,1); d.AddPoint(5,5,5); }\n").toUtf8());

    int dialogs = 0;
    shelltest::WhenModal<CMacroDlg>([](CMacroDlg* dialog) {
        EXPECT_EQ(dialog->Entries().size(), 1u);
        shelltest::ControlById<QLineEdit>(dialog, 1236)->setText(QStringLiteral("点を追加"));
        QTest::mouseClick(shelltest::ControlById<QPushButton>(dialog, 1), Qt::LeftButton);
    }, &dialogs);
    CommandRouter().Execute(kvcmd::kMacroDialog);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(shell.Char().m_arrPoints.size(), 3u);
    EXPECT_EQ(shell.frame->m_strLastMacroPath, folder + QStringLiteral("/点を追加.JS"));
    EXPECT_FALSE(shell.frame->m_bMacroRunning);

    // Rerun: the file read again; emptied, it is refused; deleted, its path is named.
    CommandRouter().Execute(kvcmd::kMacroRepeat);
    EXPECT_EQ(shell.Char().m_arrPoints.size(), 6u);
    WriteFile(shell.frame->m_strLastMacroPath, QByteArray());
    CommandRouter().Execute(kvcmd::kMacroRepeat);
    EXPECT_EQ(shell.host.m_messages.back().text, QStringLiteral("マクロは空です"));
    QFile::remove(shell.frame->m_strLastMacroPath);
    CommandRouter().Execute(kvcmd::kMacroRepeat);
    EXPECT_EQ(shell.host.m_messages.back().text, shell.frame->m_strLastMacroPath + QStringLiteral("のオープンに失敗しました"));
    EXPECT_EQ(shell.Char().m_arrPoints.size(), 6u);
}

// One name in both languages: two rows the user tells apart by their file names, each
// of which runs its own file, and the rerun runs the file that ran last. Typed, the
// file name picks the one; the bare name the VBScript one. The folder comes from the
// folder dialog of the "..." button.
TEST(JScriptMacro, OneNameInBothLanguagesIsTwoRowsEachRunningItsOwnFile)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    shell.Char().m_arrPoints.clear();
    const QString folder = testenv::MakeTempDir();
    RegWriteString(QStringLiteral("Settings"), QStringLiteral("strMacroFolder"), testenv::MakeTempDir());
    // The VBScript macro adds a triangle, the JScript one a square.
    WriteFile(folder + QStringLiteral("/loop.vbs"),
              "Sub Main\n  Set d = Application.ActiveDocument\n"
              "  d.AddPoint 0, 0, 3\n  d.AddPoint 9, 0, 1\n  d.AddPoint 5, 5, 5\nEnd Sub\n");
    WriteFile(folder + QStringLiteral("/loop.js"),
              "function Main() { var d = Application.ActiveDocument;"
              " d.AddPoint(0,0,3); d.AddPoint(9,0,1); d.AddPoint(9,9,1); d.AddPoint(0,9,5); }\n");
    WriteFile(folder + QStringLiteral("/other.js"), "function Main() {}\n");
    QStringList asked;
    const FolderBrowserHook previous =
        SetFolderBrowserHook([&](const QString& title, const QString& initial) -> std::optional<QString> {
            asked << title << initial;
            return folder;
        });

    // Picks the row showing `label` (choosing the folder first when asked) and runs it;
    // what the list showed.
    const auto runRow = [&](const QString& label, bool chooseFolder) {
        QStringList rows;
        shelltest::WhenModal<CMacroDlg>([&](CMacroDlg* dialog) {
            if (chooseFolder)
                QTest::mouseClick(shelltest::ControlById<QPushButton>(dialog, 1240), Qt::LeftButton);
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("1236list"));
            for (int i = 0; i < list->count(); ++i)
                rows << list->item(i)->text();
            const QList<QListWidgetItem*> found = list->findItems(label, Qt::MatchExactly);
            if (found.size() == 1)
                list->setCurrentItem(found.front());
            QTest::mouseClick(shelltest::ControlById<QPushButton>(dialog, 1), Qt::LeftButton);
            if (dialog->isVisible())
                dialog->reject();
        });
        CommandRouter().Execute(kvcmd::kMacroDialog);
        return rows;
    };

    EXPECT_EQ(runRow(QStringLiteral("loop.js"), true),
              QStringList({QStringLiteral("loop.vbs"), QStringLiteral("loop.js"), QStringLiteral("other")}));
    SetFolderBrowserHook(previous);
    EXPECT_EQ(asked.value(0), QStringLiteral("フォルダを選択してください"));
    QString stored;
    RegReadString(QStringLiteral("Settings"), QStringLiteral("strMacroFolder"), stored);
    EXPECT_EQ(stored, folder);
    EXPECT_EQ(shell.Char().m_arrPoints.size(), 4u);
    EXPECT_EQ(shell.frame->m_strLastMacroPath, folder + QStringLiteral("/loop.js"));
    CommandRouter().Execute(kvcmd::kMacroRepeat);
    EXPECT_EQ(shell.Char().m_arrPoints.size(), 8u);

    runRow(QStringLiteral("loop.vbs"), false);
    EXPECT_EQ(shell.Char().m_arrPoints.size(), 11u);
    EXPECT_EQ(shell.frame->m_strLastMacroPath, folder + QStringLiteral("/loop.vbs"));
    CommandRouter().Execute(kvcmd::kMacroRepeat);
    EXPECT_EQ(shell.Char().m_arrPoints.size(), 14u);

    // Typed names.
    const std::pair<const char*, const char*> typed[] = {
        {"LOOP.JS", "loop.js"}, {"loop.vbs", "loop.vbs"}, {"Loop", "loop.vbs"}, {"other.js", "other.js"}};
    for (const auto& [name, file] : typed) {
        shelltest::WhenModal<CMacroDlg>([name = name](CMacroDlg* dialog) {
            shelltest::ControlById<QLineEdit>(dialog, 1236)->setText(QString::fromLatin1(name));
            QTest::mouseClick(shelltest::ControlById<QPushButton>(dialog, 1), Qt::LeftButton);
            if (dialog->isVisible())
                dialog->reject();
        });
        CommandRouter().Execute(kvcmd::kMacroDialog);
        EXPECT_EQ(shell.frame->m_strLastMacroPath, folder + QLatin1Char('/') + QLatin1String(file)) << name;
    }
}

TEST(JScriptMacro, MacroDialogRefusalsAndTheEditorGetsOnePathArgument)
{
    AutomationShell shell;
    const QString folder = testenv::MakeTempDir();
    const QString record = folder + QStringLiteral("/args.txt");
    // A fake editor that writes each argument it gets on its own line.
    const QString editor = folder + QStringLiteral("/editor.sh");
    WriteFile(editor, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n").arg(record).toUtf8());
    QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    RegWriteString(QStringLiteral("Settings"), QStringLiteral("strMacroEditer"), editor);
    RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("NewMacroType"), 1);

    CMacroDlg dialog(shell.frame);
    dialog.m_strMacroFolder = folder;
    QTimer::singleShot(0, &dialog, [&] {
        auto* name = shelltest::ControlById<QLineEdit>(&dialog, 1236);
        auto answer = [&](const QString& typed) {
            name->setText(typed);
            dialog.OnOK();
            return shell.host.m_messages.back().text;
        };
        EXPECT_EQ(answer(QString()), QStringLiteral("マクロ名を指定してください"));
        EXPECT_EQ(answer(QStringLiteral("none")), QStringLiteral("マクロ「none」は存在しません"));
        name->setText(QStringLiteral("../escape"));
        dialog.OnEdit();
        EXPECT_EQ(shell.host.m_messages.back().text, QStringLiteral("マクロ名が正しくありません"));
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/../escape.js")));
        // A new macro: the language dialog (JavaScript preselected), a file holding the
        // empty entry procedure (an empty file would not run), the editor.
        const QString odd = QStringLiteral("a b \"q\" $(touch pwned)");
        name->setText(odd);
        shelltest::WhenModal<CNewMacroDlg>([](CNewMacroDlg* language) { language->accept(); });
        dialog.OnEdit();
        QFile made(folder + QStringLiteral("/") + odd + QStringLiteral(".js"));
        ASSERT_TRUE(made.open(QIODevice::ReadOnly));
        EXPECT_EQ(made.readAll(), QByteArray("function Main()\r\n{\r\n}\r\n"));
        ASSERT_EQ(dialog.Entries().size(), 1u);
        dialog.reject();
    });
    dialog.exec();
    QElapsedTimer wait;
    wait.start();
    while (!QFile::exists(record) && wait.elapsed() < testenv::Allowing(10000))
        QTest::qWait(50);
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              folder + QStringLiteral("/a b \"q\" $(touch pwned).js\n"));
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + QStringLiteral("/pwned")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/pwned")));
}

TEST(JScriptMacro, WithoutAFolderTheDialogOffersTheDefaultOneWithTheSamples)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    SetProgramFolderForTemplates(testenv::BinaryDir());
    RegDeleteValue(QStringLiteral("Settings"), QStringLiteral("strMacroFolder"));
    shell.host.Answer(KvHost::IdYes);
    CMacroDlg dialog(shell.frame);
    QTimer::singleShot(300, &dialog, [&] { dialog.reject(); });
    dialog.exec();
    SetProgramFolderForTemplates(QString());
    ASSERT_FALSE(shell.host.m_messages.empty());
    EXPECT_EQ(shell.host.m_messages.front().text,
              QStringLiteral("マクロ保存先フォルダが設定されていません。\nドキュメントフォルダ内の「Kanvelマクロ」にして、マクロのサンプルをコピーしますか？"));
    EXPECT_TRUE(dialog.m_strMacroFolder.endsWith(QStringLiteral("/Kanvelマクロ")));
    QString stored;
    RegReadString(QStringLiteral("Settings"), QStringLiteral("strMacroFolder"), stored);
    EXPECT_EQ(stored, dialog.m_strMacroFolder);
    ASSERT_EQ(dialog.Entries().size(), 2u);

    // The samples run: the square in the shown character.
    shell.Char().m_arrPoints.clear();
    QString text, message;
    ASSERT_TRUE(ReadMacroFile(dialog.m_strMacroFolder + QStringLiteral("/四角形を描く.js"), text, message));
    const KvScriptError error = RunJs(text, shell.Application());
    EXPECT_EQ(error.number, -1) << error.description.toStdString();
    EXPECT_EQ(shell.Char().m_arrPoints.size(), 4u);
    ASSERT_TRUE(ReadMacroFile(dialog.m_strMacroFolder + QStringLiteral("/次の文字へ.js"), text, message));
    const KvScriptError walked = RunJs(text, shell.Application());
    EXPECT_EQ(walked.number, -1) << walked.description.toStdString();
}

TEST(MacroDialogs, EveryMnemonicLabelHasTheFieldItNames)
{
    FakeHost host;
    CMacroDlg macros;
    EXPECT_EQ(testlabels::LabelsShowingTheirAmpersand(macros), QStringList());
    CSetupMacroDlg setup(QStringLiteral("editor"), QStringLiteral("main"), QStringLiteral("Kanvel"));
    EXPECT_EQ(testlabels::LabelsShowingTheirAmpersand(setup), QStringList());
}

// A loop that never calls the program is ended by the stop all the same (the engine
// is interrupted, with the stop's message), and one that takes memory without bound
// is ended with the out-of-memory message instead of taking the process down.
TEST(JScriptMacro, TheStopEndsALoopWithoutCallsAndMemoryIsBounded)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    const char* const loops[] = {
        "function Main() { while (true) {} }",
        "function Main() { for (var i = 0;; ++i) { var s = 'x' + i; } }",
    };
    for (const char* loop : loops) {
        QElapsedTimer sinceStart;
        sinceStart.start();
        const KvScriptError stopped = RunJs(QString::fromLatin1(loop), shell.Application(),
                                            [&sinceStart] { return sinceStart.elapsed() > 300; });
        // The loop ends at all (a loop the stop could not end would run into ctest's
        // time for the suite); how quickly it ends is the benchmark's business.
        EXPECT_EQ(stopped.number, kScriptStoppedByUser) << loop << " " << stopped.description.toStdString();
        EXPECT_EQ(ScriptErrorText(stopped), QStringLiteral("ユーザにより中止されました。")) << loop;
    }

    const char* const hungry[] = {
        "function Main() { var kept = []; for (;;) kept.push(new Array(100000).fill(1.5)); }",
        "function Main() { var kept = []; for (var i = 0;; ++i) kept.push('x'.repeat(100000) + i); }",
        // No built-in is called: each doubling is the engine's own copying.
        "function Main() { var s = 'x'; for (;;) s += s; }",
    };
    for (const char* text : hungry) {
        const KvScriptError ended = RunJs(QString::fromLatin1(text), shell.Application());
        EXPECT_EQ(ended.number, kScriptOutOfMemory) << text << " " << ended.description.toStdString();
        EXPECT_EQ(ScriptErrorText(ended), QStringLiteral("メモリが足りません。")) << text;
    }
    // The engine's memory went with it, and the next macro runs.
    const KvScriptError after = RunJs(QStringLiteral("function Main() { if (Application + '' != 'Kanvel') throw 1; }"),
                                      shell.Application());
    EXPECT_EQ(after.number, -1) << after.description.toStdString();
}

// A call that asks the engine's built-ins for more than a bulk call may make ends with
// error 7 before anything is made, at the call's line, whatever built-in it is: the
// array's length, fill, from, concat, join, splice, a spread, a string's repeat and
// pads, typed arrays and buffers, and the patterns' split, match and replace (where the
// engine would take minutes and gigabytes, or end the process), any other function
// over an array or text longer than the bound, and a call that would cost more than a
// call may though what it is given is within the bounds. The macro may catch it, and
// the document and the next macro are as they were; what took the engine minutes in
// one call within the bounds now ends at once with what it should make.
TEST(JScriptMacro, ABulkCallBeyondTheBoundEndsWithError7BeforeItMakesAnything)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    const auto points = shell.Char().m_arrPoints;
    const char* const bombs[] = {
        "new Array(4294967295).fill(0)",
        "var a = []; a.length = 4294967295; a.fill(1.5)",
        "new Array(200000000).fill(0)",
        "Array.from({length: 4294967295})",
        "Array.from(new Array(200000000), function (x, i) { return i; })",
        "var a = new Array(1000000).fill(1); var b = []; for (var i = 0; i < 10; ++i) b.push(a); a.concat.apply(a, b)",
        "new Array(4294967295).join('x')",
        "var s = 'x'.repeat(30000000); [s, s, s].join()",
        "String(new Array(4294967295))",
        "var a = []; a.length = 4294967295; a.toLocaleString()",
        "var a = []; a.length = 4294967295; a.splice(0, 0, 1)",
        "new Array(200000000).splice(0)",
        "var a = []; a.push(...new Array(4294967295))",
        "[...new Array(200000000)]",
        "'x'.repeat(2 ** 30)",
        "'x'.padStart(2 ** 30)",
        "'x'.padEnd(2 ** 30, 'ab')",
        "var s = 'x'.repeat(30000000); s.concat(s, s)",
        "String.raw({raw: {length: 100000000}}, 'a')",
        "'x'.repeat(10000000).split('')",
        "'x'.repeat(10000000).split(/(?:)/)",
        "'x'.repeat(10000000).match(/x/g)",
        "'x'.repeat(10000000).replace(/x/g, 'yyyyyyyyyy')",
        "'ab'.repeat(100000).replace(/b/g, \"$'\")",
        "JSON.stringify({a: [1, new Array(4294967295)]})",
        "Object.keys(new Uint8Array(100000000))",
        "new Float64Array(2 ** 29)",
        "new Uint8Array({length: 2 ** 31})",
        "Int32Array.from(new Array(2 ** 27))",
        "new ArrayBuffer(2 ** 31)",
        "new Float64Array(2 ** 25).join()",
        // Functions the engine walks index by index over a long sparse array, one slot
        // of its stack at each step, which ended the process.
        "var a = []; a[4294967294] = 1; a.copyWithin(0, 1)",
        "var a = []; a[10000000] = 1; a.copyWithin(0, 1)",
        "var a = []; a[10000000] = 1; a.reverse()",
        "Array.prototype.copyWithin.call({length: 10000001}, 0, 1)",
        "var s = 'x'.repeat(2 ** 26); s = s + s; s.toUpperCase()",
        // Calls that cost far more than their input's length: marks the engine would put
        // in order for minutes, a JSON text whose escapes or gaps make it gigabytes or
        // take minutes, descriptors, a pattern compiled from a long text, a text walked
        // as an array.
        "'\\u0301\\u0316'.repeat(2 ** 20).normalize()",
        "var s = '\\u0001'.repeat(2 ** 24); JSON.stringify([s, s, s, s])",
        "var a = []; for (var i = 0; i < 4000; ++i) a = [a, 'x']; JSON.stringify(a, null, 10)",
        "Object.getOwnPropertyDescriptors('x'.repeat(1000000))",
        "new RegExp('x'.repeat(1 << 20))",
        "Array.prototype.map.call('x'.repeat(1 << 21), function (c) { return c; })",
        // Calls whose engine takes a slot of its own stack for each element or value and
        // ended the process, or sorts by texts made at each comparison for minutes.
        "var a = []; for (var i = 0; i < 1000000; ++i) a[i] = i; a.copyWithin(0, 0)",
        "Object.assign({}, 'x'.repeat(400000))",
        "JSON.parse('[' + '0,'.repeat(1500000) + '0]')",
        "var a = []; for (var i = 0; i < 100000; ++i) a[i] = i; a.sort()",
        // Functions the engine does not have, named in its message with the array's text,
        // which is beyond the bound.
        "var a = []; a[4294967294] = 1; a.flat()",
        "var a = []; a[10000000] = 1; a.toSorted()",
    };
    for (const char* bomb : bombs) {
        QElapsedTimer elapsed;
        elapsed.start();
        const KvScriptError error =
            RunJs(QStringLiteral("function Main() {\n  %1;\n}\n").arg(QString::fromLatin1(bomb)), shell.Application());
        // Each ends within a second or so on a quiet machine (a call that ran on would
        // run into ctest's time for the suite); a slow one is told, not failed: how
        // long a call takes is the benchmark's business (bench/jsguard_bench.cpp).
        if (elapsed.elapsed() > 1000)
            std::cout << bomb << ": " << elapsed.elapsed() << " ms\n";
        EXPECT_EQ(error.number, kScriptOutOfMemory) << bomb << ": " << error.description.toStdString();
        EXPECT_EQ(ScriptErrorText(error), QStringLiteral("行番号=2\r\nメモリが足りません。")) << bomb;
    }
    // Caught, the macro goes on; the calls within the bound make what they should.
    const KvScriptError caught = RunJs(QStringLiteral(
        "function Main() {\n"
        "  try { new Array(4294967295).fill(0); throw new Error('made'); } catch (e) { if (e.number != 7) throw e; }\n"
        "  var a = new Array(100000).fill(2);\n"
        "  var t = new Float64Array(1 << 20);\n"
        "  var s = 'ab'.repeat(1 << 20).split('b');\n"
        "  if (a.length + a[99999] + t.length + s.length != 100002 + (1 << 20) + (1 << 20) + 1) throw new Error('sizes');\n"
        // Ordinary calls over what an ordinary macro makes, as a list of a font's points
        // and a text of them: they work on whatever the bounds allow.
        "  var points = []; for (var i = 0; i < 300000; i++) points.push(i);\n"
        "  var csv = ''; for (i = 0; i < 300000; i++) csv += points[i] + ',' + points[i] * 3 + ',' + points[i] % 1000 + '\\n';\n"
        "  if (csv.length != 5218850 || points.indexOf(299999) != 299999 || points.slice(1).length != 299999\n"
        "      || points.join().length != 1988889 || csv.indexOf('299999,899997,999') != 5218832\n"
        "      || csv.slice(-5) != ',999\\n' || csv.split('\\n').join(';').length != 5218850) throw new Error('ordinary');\n"
        // What took minutes in one call, or a length that answers more after its first
        // read, ends at once with what it should make.
        "  if ('\\u00df'.repeat(1 << 20).toUpperCase() != 'SS'.repeat(1 << 20)) throw new Error('case');\n"
        "  if ('\\u1e9b\\u0323'.repeat(1 << 20).normalize('NFKD') != 's\\u0323\\u0307'.repeat(1 << 20)) throw new Error('NFKD');\n"
        "  if (JSON.stringify('\\u0001'.repeat(100000)).length != 600002) throw new Error('JSON');\n"
        "  var reads = 0;\n"
        "  var made = new Uint8Array({get length() { return reads++ == 0 ? 1 : 2 ** 31; }, 0: 7});\n"
        "  if (made.length != 1 || made[0] != 7 || reads != 1) throw new Error('typed');\n"
        "}\n"), shell.Application());
    EXPECT_EQ(caught.number, -1) << caught.description.toStdString();
    EXPECT_EQ(shell.Char().m_arrPoints, points);
    const KvScriptError after = RunJs(QStringLiteral("function Main() { Application.ActiveDocument.AddPoint(1, 2, 3); }"),
                                      shell.Application());
    EXPECT_EQ(after.number, -1) << after.description.toStdString();
    EXPECT_EQ(shell.Char().m_arrPoints.size(), points.size() + 1);
}

// A loop that makes a temporary object every pass keeps the same few live objects, so
// the engine's heap should stay the pages it has: a collector that handed its emptied
// chunks back to the system and took fresh ones would fault pages in again for the
// objects of every collection, as many as the passes make. Eight times the passes may
// therefore fault in hardly more pages than one time, whatever the machine's page
// costs. (Plain objects live in the engine's heap alone: a string's text would also
// take the C library's memory, which a checking allocator never hands out twice.)
TEST(JScriptMacro, ALoopOfTemporariesReusesTheHeapItHas)
{
    AutomationShell shell;
    const auto faultsFor = [&shell](int passes) {
        const QString text = QStringLiteral("function Main() { var n = 0;"
                                            " for (var i = 0; i < %1; ++i) { var p = {x: i, y: i * 3}; n += p.y - p.x; }"
                                            " if (n < %1) throw 1; }")
                                 .arg(passes);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const KvScriptError error = RunJs(text, shell.Application());
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        EXPECT_EQ(error.number, -1) << error.description.toStdString();
        return after.ru_minflt - before.ru_minflt;
    };
    faultsFor(1000);   // the engine's library and the thread's first pages
    const long shortRun = faultsFor(100000);
    const long longRun = faultsFor(800000);
    // 700,000 more passes make tens of megabytes of temporaries: thousands of pages if
    // their chunks were fetched anew at every collection.
    EXPECT_LT(longRun - shortRun, 1000) << shortRun << " faults for 100,000 passes, " << longRun << " for 800,000";
}

// Texts of any script normalize and change case as the engine makes them, whatever
// their length: the bound on a normalization counts only the marks it may put in
// order, so half-width katakana, gaiji codes, Arabic and Thai letters are never
// refused, while a long run of marks still is.
TEST(JScriptMacro, OrdinaryTextsOfAnyScriptNormalizeAsTheEngineDoes)
{
    AutomationShell shell;
    struct Case {
        const char* what;
        QString text;   // the JScript expression of the text
        QString form;
    };
    QString privateUse;
    for (char16_t c = 0xE000; c <= 0xF8FF; ++c)
        privateUse += QChar(c);
    const Case cases[] = {
        {"half-width katakana", QStringLiteral("'\\uff71'.repeat(4097)"), QStringLiteral("NFKC")},
        {"half-width katakana with sound marks", QStringLiteral("'\\uff76\\uff9e'.repeat(5000)"), QStringLiteral("NFKC")},
        {"gaiji codes", QStringLiteral("'\\ue000'.repeat(4097)"), QStringLiteral("NFC")},
        {"the whole private use area", QStringLiteral("priv"), QStringLiteral("NFKD")},
        {"Arabic letters", QStringLiteral("'\\u0628\\u062a\\u062b\\u062c'.repeat(1025)"), QStringLiteral("NFKC")},
        {"Thai letters and vowels", QStringLiteral("'\\u0e01\\u0e32\\u0e19\\u0e34'.repeat(1250)"), QStringLiteral("NFC")},
        {"Hangul jamo", QStringLiteral("'\\u1100\\u1161\\u11a8'.repeat(2000)"), QStringLiteral("NFC")},
    };
    for (const Case& c : cases) {
        // The expected text from the same tables the engine normalizes by.
        QJSEngine plain;
        plain.globalObject().setProperty(QStringLiteral("priv"), privateUse);
        const QString expected = plain.evaluate(QStringLiteral("(%1).normalize('%2')").arg(c.text, c.form)).toString();
        ASSERT_FALSE(expected.isEmpty()) << c.what;
        const KvScriptError error = RunJs(
            QStringLiteral("var priv = '%1';\nfunction Main() {\n  var s = (%2).normalize('%3');\n"
                           "  if (s != '%4') throw new Error('differs ' + s.length);\n"
                           "  if ((%2).toUpperCase().toLowerCase().length < 1) throw new Error('case');\n}\n")
                .arg(QString(privateUse).replace(QLatin1Char('\''), QStringLiteral("\\'")), c.text, c.form,
                     QString(expected).replace(QLatin1Char('\''), QStringLiteral("\\'"))),
            shell.Application());
        EXPECT_EQ(error.number, -1) << c.what << ": " << error.description.toStdString() << " at " << error.line;
    }
    const KvScriptError marks = RunJs(QStringLiteral("function Main() {\n  '\\u0301\\u0316'.repeat(1 << 20).normalize();\n}\n"),
                                      shell.Application());
    EXPECT_EQ(marks.number, kScriptOutOfMemory);
    EXPECT_EQ(marks.line, 2);
}

// Closing the program while a macro runs offers to stop it: No leaves the macro
// running, Yes asks for the stop, and the window stays until the macro has ended; a
// macro that never calls a member that answers the stop is ended by its engine.
TEST(JScriptMacro, ClosingWhileAMacroRunsOffersTheStop)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    QString shown;
    shelltest::WhenModal<CScriptErrMesDlg>([&](CScriptErrMesDlg* dialog) {
        shown = shelltest::ControlById<QPlainTextEdit>(dialog, 1247)->toPlainText();
        dialog->accept();
    });
    shell.host.Answer(KvHost::IdNo);
    int closes = 0;
    bool stopAfterNo = true;
    bool stopAfterYes = false;
    bool refused = true;
    QElapsedTimer running;
    auto* probe = new QTimer(shell.frame);
    QObject::connect(probe, &QTimer::timeout, [&] {
        if (!shell.frame->m_bMacroRunning)
            return;
        if (!running.isValid())
            running.start();
        if (closes == 0) {
            refused = !shell.frame->QueryClose() && refused;
            stopAfterNo = shell.frame->m_bMacroStopRequest;
            ++closes;
        } else if (closes == 1 && running.elapsed() > 300) {
            refused = !shell.frame->QueryClose() && refused;
            stopAfterYes = shell.frame->m_bMacroStopRequest;
            ++closes;
        }
    });
    probe->start(10);
    RunMacro(*shell.frame, false, QStringLiteral("Application"), QStringLiteral("Main"),
             QStringLiteral("function Main() {\n  for (;;) Application.PeekAndPumpMessage();\n}\n"));
    probe->stop();
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(stopAfterNo);
    EXPECT_TRUE(stopAfterYes);
    EXPECT_EQ(shown, QStringLiteral("ユーザにより中止されました。"));
    EXPECT_EQ(shell.host.Texts().count(QStringLiteral("マクロを実行中です。マクロを中止しますか？")), 2);
    EXPECT_FALSE(shell.frame->m_bMacroRunning);
}
