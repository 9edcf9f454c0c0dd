// The whole program on a virtual display, as a user of a desktop program expects it to
// behave: a menu item under the keyboard says in the status bar what it does; Help >
// Contents opens the manual at once in the program's help window; the Up key steps a
// number field that has spin buttons; a dialog's ヘルプ turns the help window to the
// dialog's own topic. The screens are kept in test-artifacts/ (status_prompt_before.png,
// status_prompt_help.png, help_contents.png, spin_up_grid_size.png,
// help_char_chooser.png).

#include "ipafonts.h"
#include "require.h"
#include "screenpixels.h"
#include "storedsettings.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using screenpixels::Differing;
using storedsettings::StoredSetting;

class DesktopMannersProgram : public KvVirtualDisplayTest {};

TEST_F(DesktopMannersProgram, PromptsInTheStatusBarHelpAtOnceAndTheUpKeyInASpinField)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    // The manual the build made beside the program: the help window shows its topics.
    const QString manual = QFileInfo(KvVirtualDisplay::BuiltProgram()).absolutePath() + QStringLiteral("/help/index.html");
    KV_REQUIRE(QFile::exists(manual)) << "the manual was not built";
    ASSERT_TRUE(m_display.StartProgram({ipafonts::kIpaGothic}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    const std::optional<QRect> mainRect = m_display.WindowGeometry(main);
    ASSERT_TRUE(mainRect);
    // The status bar's message, at the foot of the window, left of the zoom slider.
    const QRect statusText(mainRect->left() + 2, mainRect->bottom() - 22, mainRect->width() / 3, 20);
    const QImage before = m_display.SettledRegion(statusText, QStringLiteral("status_prompt_before"));

    // The Help menu opened from the keyboard: its first item, 目次, is under the
    // keyboard, and the status bar says what it does.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+h")}));
    const QImage prompt = m_display.SettledRegion(statusText, QStringLiteral("status_prompt_help"),
                                                  [&](const QImage& now) { return Differing(before, now) > 20; });
    EXPECT_GT(Differing(before, prompt), 20) << "no prompt in the status bar";

    // Chosen: the manual opens at once in the program's help window, at its start,
    // whatever browser the desktop has or lacks.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    const QString help = m_display.WaitForWindow(QStringLiteral("^Kanvel ユーザーズマニュアル - Kanvel ヘルプ$"), 15000);
    ASSERT_FALSE(help.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("help_contents")).isEmpty());

    // 編集 > オプション, the grid page: its smallest drawn spacing, 8 at first, three
    // steps up by the Up key in its field, which OK stores as 11.
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+e"), QStringLiteral("o")}));
    const QString sheet = m_display.WaitForWindow(QStringLiteral("^編集オプション$"), 15000);
    QThread::msleep(500);
    ASSERT_TRUE(!sheet.isEmpty() && m_display.Focus(sheet)) << m_display.ProgramWindowTitles().toStdString();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+Tab"), QStringLiteral("alt+d"), QStringLiteral("Up"),
                                QStringLiteral("Up"), QStringLiteral("Up")}));
    QThread::msleep(300);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("spin_up_grid_size")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^編集オプション$")));
    const QString ini = m_display.ProgramHome() + QStringLiteral("/config/TornvikSystem/Kanvel/14.1.0.ini");
    EXPECT_EQ(StoredSetting(ini, QStringLiteral("nViewGridSizeMin")), QStringLiteral("dword:0000000b"));

    // 表示 > 他の文字 (Ctrl+T): the dialog's ヘルプ turns the same help window to the
    // dialog's own topic, and the dialog stays to be used.
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+t")}));
    const QString chooser = m_display.WaitForWindow(QStringLiteral("^文字指定$"), 15000);
    ASSERT_TRUE(!chooser.isEmpty() && m_display.Focus(chooser)) << m_display.ProgramWindowTitles().toStdString();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+h")}));
    EXPECT_FALSE(m_display.WaitForWindow(QStringLiteral("^文字指定 - Kanvel ヘルプ$"), 15000).isEmpty())
        << m_display.ProgramWindowTitles().toStdString();
    EXPECT_EQ(m_display.ProgramWindows(QStringLiteral("Kanvel ヘルプ$")).size(), 1) << "one help window serves";
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("help_char_chooser")).isEmpty());
    ASSERT_TRUE(m_display.Focus(chooser));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^文字指定$")));

    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000)) << m_display.ProgramWindowTitles().toStdString();
    EXPECT_EQ(m_display.ProgramExitCode(), 0);
}

} // namespace
