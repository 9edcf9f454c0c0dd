// The shell's small dialogs: the progress dialog's update rule and cancel, the About
// report and its copy, the window list's actions, and the navigation pane.

#include "shell/aboutdlg.h"
#include "shell/backbmpfiledlg.h"
#include "shell/navigationpane.h"
#include "shell/progressdlg.h"
#include "shell/windowmanagerdlg.h"

#include "framework/panecontrols.h"
#include "platform/stringtable.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(SmallDialogs, ProgressShowsCodeAlwaysAndPercentOnChange)
{
    // The state remembers the last percentage and hands back the percent values only when it
    // changes; an empty optional means the display can stay. It starts at 0, so a first update
    // with 0 gives none.
    KvProgressState state;
    auto c = state.Update(0x3042, 0);
    EXPECT_EQ(c.codeText, QStringLiteral("3042"));
    EXPECT_FALSE(c.percent);   // 0 is what the dialog starts with
    c = state.Update(0x41, 5);
    // Codes are upper-case hex with at least four digits, so 41 becomes 0041, while 20B9F keeps
    // its five.
    EXPECT_EQ(c.codeText, QStringLiteral("0041"));
    EXPECT_EQ(c.percent, 5);
    // The number is padded to three places, so the text keeps its length from one digit up to 100.
    EXPECT_EQ(c.percentText, QStringLiteral("  5%"));
    c = state.Update(0x20B9F, 5);
    EXPECT_EQ(c.codeText, QStringLiteral("20B9F"));
    EXPECT_FALSE(c.percentText);

    int cancels = 0;
    QWidget owner;
    auto* dlg = new CDlgProgress(&owner);
    dlg->SetCancelHandler([&cancels] { ++cancels; });
    ASSERT_TRUE(dlg->Create());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("コピーしています . . ."));
    dlg->SetProgress(0x4E00, 42);
    EXPECT_EQ(dlg->CodeText(), QStringLiteral("4E00"));
    EXPECT_EQ(dlg->PercentText(), QStringLiteral(" 42%"));
    EXPECT_EQ(dlg->BarPosition(), 42);
    dlg->SetProgress(0x4E01, 42);
    EXPECT_EQ(dlg->CodeText(), QStringLiteral("4E01"));

    // Cancel and Esc ask the owner and leave the dialog open.
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
    QTest::keyClick(dlg, Qt::Key_Escape);
    // One call from the button and one from Esc. Esc would close an ordinary QDialog; here both
    // only notify, because the owner's loop still uses the dialog.
    EXPECT_EQ(cancels, 2);
    EXPECT_TRUE(dlg->isVisible());
    // The owner closes it when its loop ends.
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    // Deleted by hand while its owner is still alive, the owner being a local object that goes at
    // the end of the test.
    delete dlg;
}

TEST(SmallDialogs, AboutReportListsTheInstallationAndCopies)
{
    KvAboutInfo info;
    info.osText = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    info.appTitle = QStringLiteral("Kanvel");
    info.programFolder = QStringLiteral("/opt/kanvel/");
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 4));
    // Given in reverse order on purpose: the report sorts the files by name.
    info.binFiles = {{QStringLiteral("bbbbbbbbb"), when}, {QStringLiteral("a.bin"), when}};
    info.tempFolder = QStringLiteral("/tmp/kanvel-1000/");
    // The unit is 1024 to the third power, so this number appears as exactly 5.00 GB.
    info.freeBytes = 5ull * 1024 * 1024 * 1024;
    info.admin = false;
    const QString report = BuildAboutReport(info);
    // Lines end in CR LF except the last one. In the dates the month and day are padded to two
    // digits but the hour and minute are not, so 07:04 reads 7:4.
    const QString expected = QStringLiteral(
        "Debian GNU/Linux 12 (bookworm)\r\n"
        "Kanvel バージョン 14.1.0\r\n"
        "インストール先:\r\n/opt/kanvel/\r\n"
        "----------- BINファイル情報 ------------\r\n"
        "a.bin    更新日時:2024年03月05日 7:4\r\n"
        "bbbbbbbbb         更新日時:2024年03月05日 7:4\r\n"
        "----------------------------------------\r\n"
        "TEMPパス=/tmp/kanvel-1000/\r\n"
        "空き　　: 5.00 GB\r\n"
        "----------------------------------------\r\n"
        "標準ユーザ");
    EXPECT_EQ(report, expected);

    // No system folder: the BIN section is its two lines; an unknown system says so.
    KvAboutInfo bare = info;
    bare.binFiles.clear();
    // Missing values are handled in two ways: an unknown system gets a line that says so, while
    // unknown free space drops its line altogether.
    bare.osText.reset();
    bare.freeBytes.reset();
    bare.admin = true;
    const QString r2 = BuildAboutReport(bare);
    EXPECT_TRUE(r2.startsWith(QStringLiteral("OSバージョン不明\r\n")));
    EXPECT_TRUE(r2.contains(QStringLiteral("----------- BINファイル情報 ------------\r\n----------------------------------------\r\nTEMPパス=")));
    EXPECT_FALSE(r2.contains(QStringLiteral("空き")));
    EXPECT_TRUE(r2.endsWith(QStringLiteral("管理者ユーザ")));
    // A name of 9 characters is followed by 9 blanks.
    EXPECT_TRUE(AboutBinLine(QStringLiteral("123456789"), when).startsWith(QStringLiteral("123456789         更新")));
    // The name is filled up with blanks to the next multiple of 9, and at least one blank always
    // follows. 8 characters get 1 blank, 5 get 4, and 9 already fill a step and so get 9 more.
    EXPECT_TRUE(AboutBinLine(QStringLiteral("12345678"), when).startsWith(QStringLiteral("12345678 更新")));

    CAboutDlg dlg(nullptr, info);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("バージョン情報"));
    EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("1358"))->text(), QStringLiteral("バージョン 14.1.0"));
    EXPECT_EQ(dlg.ReportText(), expected);
    dlg.show();
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("1248")), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

TEST(SmallDialogs, WindowListArrangesTheChosenWindows)
{
    const auto rects = TileRects(QRect(0, 0, 300, 100), 3, false);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], QRect(0, 0, 100, 100));
    EXPECT_EQ(rects[2], QRect(200, 0, 100, 100));
    const auto rows = TileRects(QRect(0, 0, 100, 100), 3, true);
    // 100 / 3 is 33, so the rows start at 0, 33 and 66 and the last one is 100 - 66 = 34 high.
    // Without this a strip would stay uncovered at the bottom.
    EXPECT_EQ(rows[2], QRect(0, 66, 100, 34));   // the last takes the remainder
    // With no windows the result is empty, and no division by the count may take place.
    EXPECT_TRUE(TileRects(QRect(0, 0, 10, 10), 0, true).empty());

    QMdiArea area;
    area.resize(600, 400);
    QMdiSubWindow* a = area.addSubWindow(new QWidget);
    a->setWindowTitle(QStringLiteral("あ (U+3042)"));
    QMdiSubWindow* b = area.addSubWindow(new QWidget);
    b->setWindowTitle(QStringLiteral("い (U+3044)"));
    area.show();
    a->show();
    b->show();
    // The active window is the one the dialog selects when it opens.
    area.setActiveSubWindow(b);

    int leaves = 0;
    CMyWindowsManagerDialog dlg(&area);
    dlg.SetLeaveTabs([&leaves] { ++leaves; });
    EXPECT_EQ(dlg.List()->count(), 2);
    EXPECT_FALSE(dlg.Button(16921)->isEnabled());   // saving is not offered
    EXPECT_TRUE(dlg.Button(16921)->isHidden());
    EXPECT_TRUE(dlg.Button(1)->isHidden());
    ASSERT_EQ(dlg.Selected().size(), 1u);
    EXPECT_EQ(dlg.Selected().front(), b);

    // The actions work on the selected entries only, so both windows have to be selected to be
    // tiled against each other.
    dlg.List()->selectAll();
    dlg.TileVertical();
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(a->geometry().top(), b->geometry().top());
    EXPECT_NE(a->geometry().left(), b->geometry().left());
    dlg.TileHorizontal();
    EXPECT_EQ(a->geometry().left(), b->geometry().left());
    EXPECT_NE(a->geometry().top(), b->geometry().top());
    dlg.Cascade();
    dlg.MinimizeSelected();
    // The handler runs once for each arranging action: two tilings, the cascade and the
    // minimising.
    EXPECT_EQ(leaves, 4);
    EXPECT_TRUE(a->isMinimized());

    dlg.List()->clearSelection();
    dlg.List()->item(0)->setSelected(true);
    // The first entry is window a, which was just minimised. Activating has to restore it as well
    // as bring it to the front.
    dlg.Activate();
    EXPECT_EQ(area.activeSubWindow(), a);
    EXPECT_FALSE(a->isMinimized());
}

TEST(SmallDialogs, NavigationPaneButtonsTipsAndCopy)
{
    CKVLDialogBar pane;
    // The last argument selects the button image size: 0 and 1 give 16 pixels, 2 gives 24 and 3
    // gives 32.
    ASSERT_TRUE(pane.Create(nullptr, 141, true, QStringLiteral("IPAGothic-with-a-very-long-family-name-here"), 2));
    for (const int id : {32850, 32840, 32841, 32842}) {
        ASSERT_NE(pane.Button(id), nullptr) << id;
        EXPECT_EQ(pane.Button(id)->iconSize(), QSize(24, 24));
    }
    EXPECT_EQ(pane.Button(32850)->toolTip(), QStringLiteral("数値テーブルの表示/非表示"));
    EXPECT_EQ(pane.Button(32840)->toolTip(), QStringLiteral("戻る"));
    EXPECT_EQ(pane.Button(32841)->toolTip(), QStringLiteral("進む"));
    EXPECT_EQ(pane.Button(32842)->toolTip(), QStringLiteral("最近表示した文字"));
    // The buttons' whole texts: the prompt, then the tip.
    EXPECT_EQ(KvLoadString(32840), QStringLiteral("１つ前に表示した文字を表示する\n戻る"));
    EXPECT_EQ(KvLoadString(32841), QStringLiteral("１つ後に表示した文字を表示する\n進む"));
    EXPECT_EQ(KvLoadString(32842), QStringLiteral("最近表示した文字を表示する\n最近表示した文字"));
    EXPECT_EQ(CKVLDialogBar::ButtonImageSize(0), 16);
    EXPECT_EQ(CKVLDialogBar::ButtonImageSize(1), 16);
    EXPECT_EQ(CKVLDialogBar::ButtonImageSize(3), 32);
    // Gaiji mode: the character is drawn in the linked typeface (31 characters at most).
    EXPECT_EQ(pane.Static(1003)->font().family().size(), 31);

    std::vector<int> ran;
    pane.SetCommandHandler([&ran](int id) { ran.push_back(id); });
    pane.show();
    // One handler serves all the buttons and is told which one was pressed by its id.
    QTest::mouseClick(pane.Button(32840), Qt::LeftButton);
    EXPECT_EQ(ran, std::vector<int>{32840});

    pane.SetTexts(QStringLiteral("𠮷"), QStringLiteral("SJIS:-"), QStringLiteral("JIS:-"), QStringLiteral("Unicode:20BB7"));
    pane.Static(1003)->CopyText();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("𠮷"));
    // A long text is cut to 255 characters, never inside a surrogate pair.
    QString longText = QString(254, QLatin1Char('a')) + QStringLiteral("𠮷");
    pane.Static(1004)->setText(longText);
    pane.Static(1004)->CopyText();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString(254, QLatin1Char('a')));

    int jumps = 0;
    pane.SetJumpHandler([&jumps] { ++jumps; });
    QMenu* menu = pane.Static(1005)->ContextMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("コピー(&C)"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("文字一覧へジャンプ"));
    // The second entry does nothing by itself but call the handler set above, so the pane needs no
    // knowledge of the character list.
    menu->actions()[1]->trigger();
    EXPECT_EQ(jumps, 1);
}

TEST(SmallDialogs, WallpaperDialogCarriesTheFitWidthBox)
{
    CBackBMPFileDlg dlg(true, QString(), QString(), QStringLiteral("画像ファイル|*.bmp;*.png;*.jpg|"));
    ASSERT_NE(dlg.FitWidthBox(), nullptr);
    EXPECT_EQ(dlg.FitWidthBox()->text(), QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟの幅に文字幅を合わせる(&W)"));
    // The filter is given as a name and its patterns, separated by bars, with semicolons between
    // the patterns. It has to be turned into Qt's form, with the patterns in brackets and blanks
    // between them.
    EXPECT_EQ(dlg.nameFilters(), QStringList{QStringLiteral("画像ファイル (*.bmp *.png *.jpg)")});
    // The box starts unticked, and FitWidth() follows each click without the dialog being shown or
    // accepted.
    EXPECT_FALSE(dlg.FitWidth());
    dlg.FitWidthBox()->click();
    EXPECT_TRUE(dlg.FitWidth());
    dlg.FitWidthBox()->click();
    EXPECT_FALSE(dlg.FitWidth());
}
