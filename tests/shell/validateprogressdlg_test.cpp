// The file check from the main frame: its commands' update rules, the modeless
// progress dialog while the check runs (the main window disabled), and its Cancel,
// which reaches the document through the main frame's message.

#include "shellfixture.h"

#include "document/kanveldoc.h"
#include "framework/commandids.h"
#include "shell/validateprogressdlg.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using shelltest::Shell;

TEST(ValidateProgressDlg, ShowsTheCodeAndMovesTheBarWhenThePercentageChanges)
{
    CValidateProgressDlg dialog;
    int cancels = 0;
    dialog.SetCancelHandler([&] { ++cancels; });
    dialog.Create();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("チェック中"));
    EXPECT_EQ(dialog.CodeText(), QStringLiteral("0000"));
    EXPECT_EQ(dialog.PercentText(), QStringLiteral("0%"));
    dialog.SetPosition(0x3042, 7);
    EXPECT_EQ(dialog.CodeText(), QStringLiteral("3042"));
    EXPECT_EQ(dialog.PercentText(), QStringLiteral("  7%"));
    EXPECT_EQ(dialog.BarPosition(), 7);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(dialog.isVisible());   // the check closes it when it has stopped
}

TEST(FileCheckCommand, CancelFromTheDialogStopsTheCheck)
{
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    s.app.Commands().UpdateActions();
    QAction* check = s.app.Commands().FindAction(kvcmd::kFileCheck);
    QAction* install = s.app.Commands().FindAction(kvcmd::kFileTempInstall);
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isEnabled());
    EXPECT_TRUE(install->isEnabled());
    EXPECT_FALSE(install->isChecked());

    // While the check runs: the dialog up, the main window disabled; then Cancel.
    bool sawDialog = false;
    bool frameDisabled = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<CValidateProgressDlg*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            sawDialog = true;
            frameDisabled = !s.frame->isEnabled() && s.frame->m_bFileCheckRunning;
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
        }
    });
    check->trigger();
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(frameDisabled);
    EXPECT_TRUE(s.host.m_messages.empty()) << s.host.Texts().join(u'|').toStdString();
    EXPECT_EQ(font->Doc().m_bFileCheckCancel, 1);
    EXPECT_EQ(font->Doc().m_bFileCheckRunning, 0);
    EXPECT_TRUE(s.frame->isEnabled());
    EXPECT_FALSE(s.frame->m_bFileCheckRunning);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<CValidateProgressDlg*>(w)) {
            EXPECT_FALSE(dialog->isVisible());
        }
    }
    EXPECT_TRUE(QFileInfo::exists(font->Doc().FileCheckReportPath()));
}

} // namespace
