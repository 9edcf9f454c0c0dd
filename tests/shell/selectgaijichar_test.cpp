// The gaiji chooser run by the document's command with the real main frame: the
// code chosen in the dialog opens in the edit window, a code the font lacks is refused,
// and a mode changed in the dialog is kept in the settings.

#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "platform/settingsstore.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/selectchardlg.h"
#include "shell/selectgaijicodedlg.h"
#include "fakehost.h"
#include "shellfixture.h"
#include "testenv.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using shelltest::Shell;

// Runs what the dialog is asked to do once it is shown modally.
void WhenChooserShows(std::function<void(CSelectGaijiCodeDlg&)> act)
{
    QTimer::singleShot(0, [act] {
        if (auto* dlg = qobject_cast<CSelectGaijiCodeDlg*>(QApplication::activeModalWidget()))
            act(*dlg);
    });
}

TEST(SelectGaijiChar, TheChosenCodeOpensAndTheModeIsKept)
{
    Shell s;
    RegDeleteSection(QStringLiteral("SelectGaijiCodeDlg"));
    auto* font = dynamic_cast<KvFontDocument*>(
        s.app.OpenDocumentFile(testenv::SourceDir() + QStringLiteral("/tests/shell/data/gaiji.ttf")));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(s.Active(), nullptr);
    font->Doc().m_prefs.nSelectGaijiCodeDlgCodeKind = 1;
    WhenChooserShows([](CSelectGaijiCodeDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("コードの選択"));
        EXPECT_TRUE(dlg.Grid().Unicode());
        dlg.Grid().ScrollTo(0);
        const int cell = dlg.GridWidget()->width() / 16;
        dlg.OnCellDoubleClick(QPoint(dlg.GridWidget()->width() * 5 / 16 + cell / 2, cell + cell / 2));   // U+E015
    });
    SelectGaijiCharToEdit(*font, false, s.frame);
    Shell::Settle();
    const CCharData& shown = s.Active()->GetActiveOutlineView()->CurrentChar();
    EXPECT_EQ(shown.m_nCode, 0xE015);
    EXPECT_EQ(shown.m_nCodeType, kCodeTypeUnicode);

    // Switched to Shift-JIS in the dialog and cancelled: the mode is kept all the same.
    WhenChooserShows([](CSelectGaijiCodeDlg& dlg) {
        dlg.SetModeIndex(0);
        dlg.reject();
    });
    SelectGaijiCharToEdit(*font, false, s.frame);
    EXPECT_EQ(font->Doc().m_prefs.nSelectGaijiCodeDlgCodeKind, 0);
    uint32_t stored = 9;
    ASSERT_TRUE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("nSelectGaijiCodeDlgCodeKind"), stored));
    EXPECT_EQ(stored, 0u);

    // U+F8FE is in the area but not in the font.
    WhenChooserShows([](CSelectGaijiCodeDlg& dlg) {
        dlg.SetModeIndex(1);
        dlg.Grid().SetCurrent(0xF8FE);
        dlg.accept();
    });
    SelectGaijiCharToEdit(*font, false, s.frame);
    EXPECT_TRUE(s.host.Texts().contains(QStringLiteral("選択された外字コードは無効です。")));
    EXPECT_EQ(s.Active()->GetActiveOutlineView()->CurrentChar().m_nCode, 0xE015);
    RegDeleteSection(QStringLiteral("SelectGaijiCodeDlg"));
}

} // namespace
