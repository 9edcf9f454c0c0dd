// The whole program on a virtual display: Edit > Options changes the grid size and,
// through the general page's Alt+T, the toolbar size; OK stores both in the settings
// file (read with Python's configparser), asks whether to restart, and the open edit
// window draws the new grid; the font and character information sheets open from the
// Settings menu. The screens are kept in test-artifacts/ (options_general.png,
// options_sheet.png, options_restart_question.png, grid_before.png, grid_after.png,
// font_info_sheet.png, char_info_sheet.png).

#include "ipafonts.h"
#include "require.h"
#include "storedsettings.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using storedsettings::StoredSetting;

// How many pixels of the rectangle differ between two screenshots.
int DifferingPixels(const QString& a, const QString& b, const QRect& area)
{
    const QImage ia(a);
    const QImage ib(b);
    if (ia.isNull() || ib.isNull() || ia.size() != ib.size())
        return -1;
    int differing = 0;
    const QRect r = area.intersected(ia.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            differing += ia.pixel(x, y) != ib.pixel(x, y);
    return differing;
}

class OptionSheetsProgram : public KvVirtualDisplayTest {};

TEST_F(OptionSheetsProgram, GridAndToolbarSizesChangedInTheOptionsAreStoredAndTheInformationSheetsOpen)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    ASSERT_TRUE(m_display.StartProgram({ipafonts::kIpaGothic}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    const std::optional<QRect> mainRect = m_display.WindowGeometry(main);
    ASSERT_TRUE(mainRect);

    // 表示 > グリッド線を表示 in the edit window of the first character.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+v"), QStringLiteral("g")}));
    QThread::msleep(800);
    const QString before = m_display.Screenshot(QStringLiteral("grid_before"));

    // 編集 > オプション: the grid page, the grid size 100, OK.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+e"), QStringLiteral("o")}));
    const QString sheet = m_display.WaitForWindow(QStringLiteral("^編集オプション$"), 15000);
    ASSERT_FALSE(sheet.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    m_display.Focus(sheet);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+Tab")}));
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+s"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(m_display.Type(QStringLiteral("100")));
    QThread::msleep(300);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("options_sheet")).isEmpty());
    // Back on the general page, Alt+T reaches the toolbar size list from another field
    // (its label shows no "&"); "小" chosen there asks for a restart once OK is pressed.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+shift+Tab")}));
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+p")}));
    QThread::msleep(200);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+t"), QStringLiteral("Down")}));
    QThread::msleep(300);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("options_general")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^編集オプション$")));
    const QString restart = m_display.WaitForWindow(QStringLiteral("^Kanvel$"), 15000);
    ASSERT_FALSE(restart.isEmpty()) << "no restart question: Alt+T did not reach the toolbar size list";
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("options_restart_question")).isEmpty());
    m_display.Focus(restart);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));   // いいえ
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^Kanvel$")));
    // The new grid once the edit window has drawn it (a loaded machine draws late).
    QString after;
    KvVirtualDisplay::WaitUntil(
        [&] {
            after = m_display.Screenshot(QStringLiteral("grid_after"));
            return DifferingPixels(before, after, *mainRect) > 0;
        },
        5000, 500);

    const QString ini = m_display.ProgramHome() + QStringLiteral("/config/TornvikSystem/Kanvel/14.1.0.ini");
    EXPECT_EQ(StoredSetting(ini, QStringLiteral("nGridSize")), QStringLiteral("dword:00000064"));
    EXPECT_EQ(StoredSetting(ini, QStringLiteral("ToolbarBtnSizeKindByOSMetrics")), QStringLiteral("dword:00000000"));
    EXPECT_EQ(StoredSetting(ini, QStringLiteral("ToolbarBtnSizeKind")), QStringLiteral("dword:00000000"));
    EXPECT_EQ(StoredSetting(ini, QStringLiteral("nPointDblClkMode")), QString());   // left as it was
    EXPECT_GT(DifferingPixels(before, after, *mainRect), 0) << "the edit window did not draw the new grid";

    // 設定 > フォント情報 and 設定 > 文字情報.
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+s"), QStringLiteral("f")}));
    const QString fontInfo = m_display.WaitForWindow(QStringLiteral("^フォント情報$"), 15000);
    ASSERT_FALSE(fontInfo.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("font_info_sheet")).isEmpty());
    m_display.Focus(fontInfo);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^フォント情報$")));

    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+h")}));
    const QString charInfo = m_display.WaitForWindow(QStringLiteral("^文字情報の設定$"), 15000);
    ASSERT_FALSE(charInfo.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("char_info_sheet")).isEmpty());
    m_display.Focus(charInfo);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^文字情報の設定$")));

    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000)) << m_display.ProgramWindowTitles().toStdString();
    EXPECT_EQ(m_display.ProgramExitCode(), 0);
}

} // namespace
