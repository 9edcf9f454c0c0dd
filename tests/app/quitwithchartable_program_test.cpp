// The whole program on a virtual display, quit through its menu while the character
// table is open: the process ends within seconds, and a new instance opens the same
// font (the first one no longer holds it). The screens are kept in test-artifacts/
// (quit_chartable_open.png, quit_chartable_reopened.png) to be looked at.

#include "ipafonts.h"
#include "platform/settingsstore.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaGothic;

class QuitWithCharTableProgram : public KvVirtualDisplayTest {};

TEST_F(QuitWithCharTableProgram, QuittingEndsTheProcessAndFreesTheFont)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    const QString font = testenv::MakeTempDir(QStringLiteral("quitchartable")) + QStringLiteral("/ipag.ttf");
    ASSERT_TRUE(QFile::copy(kIpaGothic, font));
    QFile::setPermissions(font, QFile::ReadOwner | QFile::WriteOwner);
    // The table opens with the font, as it does when it was open at the last close.
    m_display.InProgramHome([] { RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), 1); });

    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    ASSERT_FALSE(m_display.WaitForWindow(QStringLiteral(" - 文字一覧")).isEmpty())
        << "no character table; windows:\n" << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("quit_chartable_open")).isEmpty());

    // ファイル(&F) > アプリケーションの終了(&X), nothing edited: no question.
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(10000)) << "still running; windows:\n"
                                                    << m_display.ProgramWindowTitles().toStdString();
    EXPECT_TRUE(m_display.ProgramExitedNormally());
    EXPECT_EQ(m_display.ProgramExitCode(), 0);

    // A new instance opens the same font: the main window's title names its file (an
    // instance that found the font held elsewhere would refuse it and stay empty).
    ASSERT_TRUE(m_display.StartProgram({font}));
    EXPECT_FALSE(m_display.WaitForWindow(QStringLiteral("ipag\\.ttf\\] - Kanvel$")).isEmpty())
        << "the font did not open again; windows:\n" << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("quit_chartable_reopened")).isEmpty());
    EXPECT_TRUE(m_display.ProgramRunning());
}

} // namespace
