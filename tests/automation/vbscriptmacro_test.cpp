// VBScript macros through the host: the same member tables a JScript macro reaches,
// by-reference outputs, errors a macro catches with On Error Resume Next or leaves to
// the error dialog with their line, and the stop request ending a loop.

#include "automationfixture.h"

#include "automation/macrodialogs.h"
#include "automation/macrohost.h"
#include "automation/vbscriptengine.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "shell/mainframe.h"

#include <QTimer>

using namespace autotest;

namespace {

// Each call gets its engine from MakeVBScriptEngine, and the stop callback is optional: left
// empty, it is passed on as an empty std::function.
KvScriptError RunVbs(const QString& text, const KvAutoObjectPtr& application, std::function<bool()> stop = {})
{
    return RunScriptText(MakeVBScriptEngine(), text, application, std::move(stop));
}

} // namespace

TEST(VBScriptMacro, DrivesTheDocumentThroughTheMemberTables)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    // The glyph starts without points, so the three AddPoint calls below give exactly the indices
    // 0 to 2.
    shell.Char().m_arrPoints.clear();
    // The script mixes letter case (application, addpoint) and both call forms, with and without
    // Call. SetCode with &HE000 must fail with 2006 while Resume Next is on. On Error GoTo 0 then
    // ends the catching, so the closing Err.Raise 5 would come back in ok.number instead of being
    // swallowed.
    const KvScriptError ok = RunVbs(QStringLiteral(
        "Sub Main\n"
        "  Dim doc\n"
        "  Set doc = application.ActiveDocument\n"
        "  doc.AddPoint 0, 0, 3\n"
        "  doc.addpoint 500, 0, 1\n"
        "  Call doc.AddPoint(250, 400, 5)\n"
        "  On Error Resume Next\n"
        "  doc.SetCode 2, &HE000, False\n"
        "  If Err.Number <> 2006 Or Err.Description <> \"指定された文字は無効です。\" Then MsgBox \"no error\"\n"
        "  On Error GoTo 0\n"
        "  If Application <> \"Kanvel\" Or doc.TotalPoint <> 3 Or doc.GetPointFlags(2) <> 5 Then Err.Raise 5\n"
        "End Sub\n"), shell.Application());
    // A number of -1 means the script ended without an error.
    EXPECT_EQ(ok.number, -1) << ok.description.toStdString();
    ASSERT_EQ(shell.Char().m_arrPoints.size(), 3u);
    // The macro passes and reads back 5, but the point stores 0x0201, so the member calls
    // translate between the two forms.
    EXPECT_EQ(shell.Char().m_arrPoints[2].flags, 0x0201);
    // A MsgBox does not fail the script, so a wrong error inside it shows up only among the host's
    // texts.
    EXPECT_TRUE(shell.host.Texts().filter(QStringLiteral("no error")).isEmpty());

    struct Case {
        QString text;
        bool entryMissing;
        int line;
        int number;
        QString shown;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Sub Other\nEnd Sub\n"), true, 0, 0, QStringLiteral("マクロの内容が無効です")},
        {QStringLiteral("Sub Main\n  Dim d: Set d = Application.ActiveDocument\n  d.GetPointX 99\nEnd Sub\n"), false, 3,
         2008, QStringLiteral("行番号=3\r\n指定されたインデックスに点はありません。")},
        {QStringLiteral("Sub Main\n\n  Application.NoSuch\nEnd Sub\n"), false, 3, kAutoErrNoMember, QString()},
        {QStringLiteral("Sub Main\n  Application.Name = \"x\"\nEnd Sub\n"), false, 2, kAutoErrSetNotSupported, QString()},
    };
    for (const Case& c : cases) {
        const KvScriptError error = RunVbs(c.text, shell.Application());
        EXPECT_EQ(error.entryMissing, c.entryMissing) << c.text.toStdString();
        EXPECT_EQ(error.line, c.line) << c.text.toStdString();
        // A zero number, as in the row without Main, and an empty shown text mean that the value
        // is not compared.
        if (c.number) {
            EXPECT_EQ(error.number, c.number) << c.text.toStdString() << error.description.toStdString();
        }
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(ScriptErrorText(error), c.shown);
        }
    }
}

TEST(VBScriptMacro, TheStopRequestEndsALoopEvenUnderResumeNext)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    int calls = 0;
    // The loop has no exit of its own, so only the callback can end it: it answers false 50 times
    // and true from the 51st call on.
    const KvScriptError stopped = RunVbs(
        QStringLiteral("Sub Main\n  On Error Resume Next\n  Do\n    Application.PeekAndPumpMessage\n  Loop\nEnd Sub\n"),
        shell.Application(), [&calls] { return ++calls > 50; });
    EXPECT_EQ(stopped.number, 3000);
    // Only the part after the last line break is compared, so the test does not depend on what
    // stands before it.
    EXPECT_EQ(ScriptErrorText(stopped).section(QStringLiteral("\r\n"), -1), QStringLiteral("ユーザにより中止されました。"));
}

// The stop reaches a VBScript macro as a JScript one: the next character-navigation
// call answers 3000, which a macro under On Error Resume Next sees and ends by itself,
// without the error dialog.
TEST(VBScriptMacro, AMacroUnderResumeNextMeetsTheStopAsError3000)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    int dialogs = 0;
    // Should the error dialog open after all, it is accepted and counted, so the test fails on the
    // count instead of waiting for a user.
    shelltest::WhenModal<CScriptErrMesDlg>([](CScriptErrMesDlg* dialog) { dialog->accept(); }, &dialogs);
    auto* probe = new QTimer(shell.frame);
    QObject::connect(probe, &QTimer::timeout, [&] {
        // The command is sent only while a macro runs and no stop request is pending yet.
        if (shell.frame->m_bMacroRunning && !shell.frame->m_bMacroStopRequest)
            CommandRouter().Execute(kvcmd::kMacroStop);
    });
    probe->start(10);
    // Err.Clear stands between the pump and ViewNextCode, so a 3000 seen by the If comes from
    // ViewNextCode and is not left over from the pump call.
    const bool ran = RunMacro(*shell.frame, true, QStringLiteral("App"), QStringLiteral("Main"),
                              QStringLiteral("Sub Main\n"
                                             "  On Error Resume Next\n"
                                             "  Do\n"
                                             "    App.PeekAndPumpMessage\n"
                                             "    Err.Clear\n"
                                             "    App.ActiveDocument.ViewNextCode\n"
                                             "    If Err.Number = 3000 Then\n"
                                             "      MsgBox \"caught \" & Err.Number & \" \" & Err.Description\n"
                                             "      Exit Sub\n"
                                             "    End If\n"
                                             "  Loop\n"
                                             "End Sub\n"));
    probe->stop();
    EXPECT_TRUE(ran);
    EXPECT_EQ(dialogs, 0);
    ASSERT_FALSE(shell.host.m_messages.empty());
    EXPECT_EQ(shell.host.m_messages.back().text, QStringLiteral("caught 3000 ユーザにより中止されました。"));
    // Both flags must be down again after RunMacro, even though the script left through its own
    // Exit Sub.
    EXPECT_FALSE(shell.frame->m_bMacroRunning);
    EXPECT_FALSE(shell.frame->m_bMacroStopRequest);
}
