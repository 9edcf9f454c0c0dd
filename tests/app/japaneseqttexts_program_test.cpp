// The whole program on a virtual display: Qt's own dialogs speak Japanese from
// outside too, whatever the session's language. The screens are kept in
// test-artifacts/ (save_question.png, file_dialog.png) to be looked at.

#include "ipafonts.h"
#include "require.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaGothic;

class JapaneseQtTextsProgram : public KvVirtualDisplayTest {
protected:
    void SetUp() override
    {
        KvVirtualDisplayTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // An English session: the program's dialogs must not follow it.
        m_display.SetProgramVariable(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        m_display.SetProgramVariable(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        m_display.SetProgramVariable(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    }

    // The main window, focused, once the program has settled.
    QString MainWindow() { return m_display.WaitForMainWindow(); }
};

TEST_F(JapaneseQtTextsProgram, TheSaveQuestionAtQuittingIsAnsweredInJapanese)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    ASSERT_TRUE(m_display.StartProgram({kIpaGothic}));
    ASSERT_FALSE(MainWindow().isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    // The font opens with the edit window of its first character: select all its
    // points and delete them, and the font is modified.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")}));
    QThread::msleep(500);
    // ファイル(&F) > アプリケーションの終了(&X): the question whether to save.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    const QString question = m_display.WaitForWindow(QStringLiteral("^Kanvel$"), 15000);
    ASSERT_FALSE(question.isEmpty()) << "no save question; windows:\n" << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("save_question")).isEmpty());
    EXPECT_TRUE(m_display.ProgramRunning());
    // いいえ(N): the program ends without saving.
    m_display.Focus(question);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("n")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000)) << "still running; windows:\n"
                                                    << m_display.ProgramWindowTitles().toStdString();
    EXPECT_TRUE(m_display.ProgramExitedNormally());
    EXPECT_EQ(m_display.ProgramExitCode(), 0);
}

TEST_F(JapaneseQtTextsProgram, TheOpenFileDialogSpeaksJapanese)
{
    ASSERT_TRUE(m_display.StartProgram({}));
    ASSERT_FALSE(MainWindow().isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    // ファイル(&F) > 開く(&O): the program gives the dialog no caption of its own, so
    // Qt's own one names it ("Open" untranslated).
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("o")}));
    const QString dialog = m_display.WaitForWindow(QStringLiteral("^開く$"), 15000);
    ASSERT_FALSE(dialog.isEmpty()) << "windows:\n" << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(800);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("file_dialog")).isEmpty());
    m_display.Focus(dialog);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
    EXPECT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^開く$")));
    EXPECT_TRUE(m_display.ProgramRunning());
    // Nothing open: quitting asks nothing.
    m_display.Focus(MainWindow());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000));
    EXPECT_EQ(m_display.ProgramExitCode(), 0);
}

} // namespace
