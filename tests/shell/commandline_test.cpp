// The command line: switches, the shell command, and the wait for another process.

#include "shell/commandline.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// One command line and the whole state expected from it. Rows are filled by position, so the field
// order is part of the table: the five flags at the end share a type, and swapping two of them
// would still compile while changing what the rows mean.
struct Case {
    const char* what;
    QStringList arguments;
    KvShellCommand command;
    QString file;
    bool newFile, fileCopy, middle, gaiji, wait;
};

TEST(CommandLine, SwitchesAndTheShellCommand)
{
    // A leading slash alone does not make a switch. "/Gaiji/a.ttf" and "/fonts/a.ttf" are files,
    // "/Gaiji" sets its flag, and "/newfile" is neither and leaves no file name behind.
    const Case cases[] = {
        {"nothing: no empty document", {}, KvShellCommand::FileNothing, {}, false, false, false, false, false},
        {"a file", {"/fonts/a.ttf"}, KvShellCommand::FileOpen, "/fonts/a.ttf", false, false, false, false, false},
        {"a relative file", {"a b.ttf"}, KvShellCommand::FileOpen, "a b.ttf", false, false, false, false, false},
        {"new file", {"/NewFile"}, KvShellCommand::FileNew, {}, true, false, false, false, false},
        {"new file, dash", {"-NewFile"}, KvShellCommand::FileNew, {}, true, false, false, false, false},
        {"lower case is not the switch", {"/newfile"}, KvShellCommand::FileNothing, {}, false, false, false, false, false},
        {"batch copy and gaiji", {"/FileCopy", "/Gaiji"}, KvShellCommand::FileNothing, {}, false, true, false, true, false},
        {"middle font", {"/MakeMiddleFile"}, KvShellCommand::FileNothing, {}, false, false, true, false, false},
        {"wait: the id is no file", {"/WaitTerminate", "123"}, KvShellCommand::FileNothing, "123", false, false, false, false, true},
        {"wait in lower case: the id is a file", {"/waitterminate", "123"}, KvShellCommand::FileOpen, "123", false, false, false, false, false},
        {"an unknown dash switch is ignored", {"-Foo", "/x/b.ttf"}, KvShellCommand::FileOpen, "/x/b.ttf", false, false, false, false, false},
        {"a path named like a switch folder", {"/Gaiji/a.ttf"}, KvShellCommand::FileOpen, "/Gaiji/a.ttf", false, false, false, false, false},
        {"the first file counts", {"/x/1.ttf", "/x/2.ttf"}, KvShellCommand::FileOpen, "/x/1.ttf", false, false, false, false, false},
        {"automation", {"/Automation"}, KvShellCommand::Automation, {}, false, false, false, false, false},
        {"unregister", {"-unregserver"}, KvShellCommand::AppUnregister, {}, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each row, so no flag or file name carries over from the row before.
        CKVLCommandLineInfo info;
        info.ParseArguments(c.arguments);
        info.AdjustShellCommand();
        EXPECT_EQ(info.m_nShellCommand, c.command);
        // Checked even where nothing is opened: after "/WaitTerminate 123" the name still holds
        // "123", and only the command, FileNothing, keeps it from being opened as a font.
        EXPECT_EQ(info.m_strFileName, c.file);
        EXPECT_EQ(info.m_bNewFile, c.newFile);
        EXPECT_EQ(info.m_bFileCopy, c.fileCopy);
        EXPECT_EQ(info.m_bMakeMiddleFile, c.middle);
        EXPECT_EQ(info.m_bGaiji, c.gaiji);
        EXPECT_EQ(info.m_bWaitTerminate, c.wait);
    }
}

TEST(CommandLine, TheWaitIsFoundInAnyLetterCaseAndTheLastIdCounts)
{
    // This scan ignores case where the parser above does not: "/waitterminate 123" is a file to
    // open for the parser.
    EXPECT_EQ(ScanWaitTerminate({"/WaitTerminate", "77"}), 77);
    EXPECT_EQ(ScanWaitTerminate({"-waitTERMINATE", "77"}), 77);
    EXPECT_EQ(ScanWaitTerminate({"/WaitTerminate", "5", "/WaitTerminate", "9"}), 9);
    // Zero, text that is not a number and a missing id all give no value, the same as a command
    // line without the switch.
    EXPECT_EQ(ScanWaitTerminate({"/WaitTerminate", "0"}), std::nullopt);
    EXPECT_EQ(ScanWaitTerminate({"/WaitTerminate", "x12"}), std::nullopt);
    EXPECT_EQ(ScanWaitTerminate({"/WaitTerminate"}), std::nullopt);
    EXPECT_EQ(ScanWaitTerminate({"/fonts/a.ttf"}), std::nullopt);
}

TEST(CommandLine, TheWaitEndsWithTheProcessOrAtTheTimeLimit)
{
    QProcess sleeper;
    // The 0.4 seconds lie between the two limits below: longer than 50 ms, so the first wait runs
    // out, and far shorter than 10000 ms, so the second sees the end.
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("0.4")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const int64_t pid = sleeper.processId();
    EXPECT_FALSE(WaitForProcessEnd(pid, 50));   // still running when the time is up
    EXPECT_TRUE(WaitForProcessEnd(pid, 10000));   // true only when it ended, not at the limit
    sleeper.waitForFinished();
    EXPECT_TRUE(WaitForProcessEnd(pid, 10));   // gone: no wait
}

} // namespace
