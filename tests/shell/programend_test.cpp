// How the program ends, on the real main frame and its main loop: quitting closes the
// character table and the font with the main window and ends the loop, and a
// termination request ends the loop without a question, also while a dialog waits;
// settings that cannot be stored at the end are said.

#include "chartable/chartablewnd.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/settingsstore.h"
#include "shell/chartablehost.h"
#include "shell/myapp.h"

#include "filefaults.h"
#include "require.h"
#include "shellfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A main loop that does not end by itself ends here, with a code no test expects.
constexpr int kLoopDidNotEnd = 99;
constexpr int kLoopBoundMs = 20000;

uint32_t StoredCharTableOpen()
{
    uint32_t open = 0xFFFF;
    RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), open);
    return open;
}

}   // namespace

TEST(ProgramEnd, QuittingWithTheCharacterTableOpenEndsTheMainLoop)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "the IPA font is not installed";
    for (const int command : {kvcmd::kAppExit, kvcmd::kQuitAll}) {
        SCOPED_TRACE(command);
        // Stored as closed, so that opening the font does not post a toggle of its own.
        RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), 0);
        shelltest::Shell s;
        ASSERT_NE(s.OpenIpag(), nullptr);
        ASSERT_TRUE(CommandRouter().Execute(kvcmd::kViewCharTable));
        ASSERT_NE(CurrentCharTable(), nullptr);
        ASSERT_TRUE(CurrentCharTable()->isVisible());

        QTimer::singleShot(0, [command] { CommandRouter().Execute(command); });
        QTimer::singleShot(kLoopBoundMs, [] { QCoreApplication::exit(kLoopDidNotEnd); });
        EXPECT_EQ(s.app.Run(), 0);

        EXPECT_FALSE(s.frame->isVisible());
        EXPECT_EQ(CurrentCharTable(), nullptr);
        EXPECT_TRUE(s.tmpl->Documents().empty());
        // The font closed while the table was open: the next font opens it again.
        EXPECT_EQ(StoredCharTableOpen(), 1u);
    }
}

TEST(ProgramEnd, ClosingTheMainWindowTakesTheCharacterTableAndTheFont)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "the IPA font is not installed";
    shelltest::Shell s;
    ASSERT_NE(s.OpenIpag(), nullptr);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kViewCharTable));
    ASSERT_NE(CurrentCharTable(), nullptr);

    // A close the frame refuses (a macro runs) keeps all of it.
    s.frame->m_bMacroRunning = true;
    EXPECT_FALSE(s.frame->close());
    EXPECT_NE(CurrentCharTable(), nullptr);
    EXPECT_FALSE(s.tmpl->Documents().empty());
    s.frame->m_bMacroRunning = false;

    EXPECT_TRUE(s.frame->close());
    shelltest::Shell::Settle();
    EXPECT_EQ(CurrentCharTable(), nullptr);
    EXPECT_TRUE(s.tmpl->Documents().empty());
}

TEST(ProgramEnd, ATerminationRequestEndsTheMainLoopWhileADialogWaits)
{
    shelltest::Shell s;
    bool dialogReturned = false;
    bool laterDialogReturned = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { s.app.OnTerminationRequest(); });
        QMessageBox question(QMessageBox::Question, QString(), QStringLiteral("?"),
                             QMessageBox::Yes | QMessageBox::No, s.frame);
        question.exec();   // nobody answers it
        dialogReturned = true;
        // A dialog opened after the request does not wait either.
        QMessageBox later(QMessageBox::Information, QString(), QStringLiteral("!"), QMessageBox::Ok, s.frame);
        later.exec();
        laterDialogReturned = true;
    });
    QTimer::singleShot(kLoopBoundMs, [] { QCoreApplication::exit(kLoopDidNotEnd); });
    EXPECT_EQ(s.app.Run(), 0);
    EXPECT_TRUE(dialogReturned);
    EXPECT_TRUE(laterDialogReturned);
    EXPECT_TRUE(s.app.TerminationRequested());
}

// Settings the disk does not take when the program ends (here: a settings folder that
// takes no writing) are lost: said once, with the settings file and the cause, where
// they used to go without a word.
TEST(ProgramEnd, SettingsThatCannotBeStoredAtTheEndAreSaid)
{
    shelltest::MessageBoxRecorder boxes;
    CMyApp app;
    ASSERT_TRUE(app.InitInstance({}));
    const QString store = SettingsStorePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    (void)TakeStoreWriteFailure();
    boxes.Start();
    {
        filefaults::ReadOnlyPath folder(QFileInfo(store).absolutePath());
        ASSERT_TRUE(folder.ok());
        app.ExitInstance();
    }
    boxes.Stop();
    EXPECT_EQ(boxes.Shown(), QStringList{QStringLiteral("ファイル%1の書き込みに失敗しました。\n原因：%2")
                                     .arg(store, FileErrorCauseText(FileException::accessDenied))});
    EXPECT_FALSE(TakeStoreWriteFailure());
}

// Deleting all settings returns the program to its first state: the restarted program
// lists no recent files either, though the list lives outside the settings tree.
TEST(ProgramEnd, DeletingAllSettingsEmptiesTheRecentFileList)
{
    shelltest::MessageBoxRecorder boxes;
    {
        CMyApp app;
        ASSERT_TRUE(app.InitInstance({}));
        app.AddToRecentFileList(QStringLiteral("/x/a.ttf"));
        app.ExitInstance();
    }
    KvRecentFileList kept;
    kept.Load();
    ASSERT_TRUE(kept.Entries().contains(QStringLiteral("/x/a.ttf")));   // an ordinary end keeps it
    {
        CMyApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_TRUE(app.RecentFiles().Entries().contains(QStringLiteral("/x/a.ttf")));
        app.m_bDeleteSettings = true;
        app.ExitInstance();
    }
    KvRecentFileList after;
    after.Load();
    EXPECT_TRUE(after.Entries().isEmpty());
    CMyApp restarted;
    ASSERT_TRUE(restarted.InitInstance({}));
    EXPECT_TRUE(restarted.RecentFiles().Entries().isEmpty());
    restarted.ExitInstance();
}
