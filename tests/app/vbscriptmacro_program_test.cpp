// The whole program on a virtual display runs VBScript macros from ツール > マクロ on
// IPAex Gothic: one shows a message box with what it read from the document; one
// leaves a division by zero to the error dialog ("行番号=3" and the description); one
// loops without ever calling the program until ツール > マクロの中止 ends it. The error
// texts are copied out of the dialog and read back with xclip; the message box's text
// (a label that cannot be copied) is seen in its screen. Screens in
// test-artifacts/ (vbscript_msgbox.png, vbscript_error.png, vbscript_stopped.png) to
// be looked at.

#include "ipafonts.h"
#include "macroprogram.h"
#include "require.h"

#include <gtest/gtest.h>

namespace {

using VBScriptMacroProgram = MacroProgram;

TEST_F(VBScriptMacroProgram, AMessageBoxAndAnUnhandledErrorOnIpaexGothic)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/xclip"))) << "xclip is missing";
    WriteMacro(QStringLiteral("hello.vbs"), QStringLiteral(
        "Sub Main\n"
        "  Dim d\n"
        "  Set d = Application.ActiveDocument\n"
        "  MsgBox \"点の数=\" & d.TotalPoint & \" 幅=\" & d.Width & \" \" & TypeName(d)\n"
        "End Sub\n"));
    WriteMacro(QStringLiteral("Broken.VBS"), QStringLiteral(
        "Sub Main\n"
        "  Dim zero: zero = 0\n"
        "  MsgBox 1 / zero\n"
        "End Sub\n"));
    StartProgramOn(ipafonts::kIpaexGothic);
    if (HasFatalFailure())
        return;

    RunFromDialog(QStringLiteral("hello"));
    const QString box = m_display.WaitForWindow(QStringLiteral("^Kanvel$"), 15000);
    ASSERT_FALSE(box.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("vbscript_msgbox")).isEmpty());
    CloseWithReturn(box, QStringLiteral("^Kanvel$"));
    if (HasFatalFailure())
        return;

    RunFromDialog(QStringLiteral("broken"));
    const QString error = m_display.WaitForWindow(QStringLiteral("^スクリプトエラー$"), 15000);
    ASSERT_FALSE(error.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("vbscript_error")).isEmpty());
    EXPECT_EQ(CopiedText(error).toStdString(), "行番号=3\n0 で除算しました。");
    CloseWithReturn(error, QStringLiteral("^スクリプトエラー$"));
    EXPECT_TRUE(m_display.ProgramRunning());
}

TEST_F(VBScriptMacroProgram, TheStopCommandEndsALoopThatNeverCallsTheProgram)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/xclip"))) << "xclip is missing";
    WriteMacro(QStringLiteral("loop.vbs"), QStringLiteral(
        "Sub Main\n"
        "  Dim n, s\n"
        "  Do\n"
        "    n = n + 1\n"
        "    s = Left(s & n, 100)\n"
        "  Loop\n"
        "End Sub\n"));
    StartProgramOn(ipafonts::kIpaexGothic);
    if (HasFatalFailure())
        return;

    RunFromDialog(QStringLiteral("loop"));
    QThread::msleep(1500);
    EXPECT_TRUE(m_display.ProgramWindows(QStringLiteral("^スクリプトエラー$")).isEmpty()) << "the loop ended by itself";
    m_display.Focus(m_main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+t"), QStringLiteral("s")}));
    const QString error = m_display.WaitForWindow(QStringLiteral("^スクリプトエラー$"), 15000);
    ASSERT_FALSE(error.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("vbscript_stopped")).isEmpty());
    const QString shown = CopiedText(error);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("ユーザにより中止されました。"))) << shown.toStdString();
    CloseWithReturn(error, QStringLiteral("^スクリプトエラー$"));
    EXPECT_TRUE(m_display.ProgramRunning());
}

} // namespace
