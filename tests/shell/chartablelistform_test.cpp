// The character table's list form with the real main frame: the window menu's
// "リストで表示" makes the table again as a list, a double click there opens the
// character in an edit window, and the M key finds the edit window's character.

#include "chartable/chartablelistctrl.h"
#include "chartable/chartablewnd.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "platform/settingsstore.h"
#include "shell/charopen.h"
#include "shell/chartablehost.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "require.h"
#include "shellfixture.h"

#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using shelltest::Shell;

TEST(CharTableListForm, TheListCommandRemakesTheTableAsAListThatOpensCharacters)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "the IPA font is not installed";
    RegDeleteSection(QStringLiteral("CharTableWnd"));
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kViewCharTable));
    CCharTableWnd* grid = CurrentCharTable();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->ListCtrl(), nullptr);
    ASSERT_TRUE(grid->OnTableCommand(kvcmd::kCharTableListMode));
    Shell::Settle();
    CCharTableWnd* table = CurrentCharTable();
    ASSERT_NE(table, nullptr);
    CCharTableListCtrl* list = table->ListCtrl();
    ASSERT_NE(list, nullptr);

    // A double click on あ's row opens it in the edit window.
    const int item = list->List().FindRow(0x82A0, 0, kTableCodeShiftJIS);
    ASSERT_GE(item, 0);
    list->scrollTo(list->model()->index(item, 1));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(item, 1)).center());
    Shell::Settle();
    ASSERT_NE(s.Active(), nullptr);
    const CCharData& shown = s.Active()->GetActiveOutlineView()->CurrentChar();
    EXPECT_EQ(font->Doc().CodeToShiftJIS(uint32_t(shown.m_nCode), shown.m_nCodeType, font->Doc().m_nFontKind), 0x82A0u);

    // Another character in the edit window; M in the list selects its row.
    KvCharRequest request;
    request.code = 0x4E9C;   // 亜
    request.codeKind = kTableCodeUnicode;
    ASSERT_TRUE(OpenCharInEditor(*font, false, request));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_M);
    ASSERT_GE(list->SelectedItem(), 0);
    EXPECT_EQ(list->List().Row(size_t(list->SelectedItem())).code, 0x889Fu);

    // And back to the grid.
    ASSERT_TRUE(table->OnTableCommand(kvcmd::kCharTableListMode));
    Shell::Settle();
    ASSERT_NE(CurrentCharTable(), nullptr);
    EXPECT_EQ(CurrentCharTable()->ListCtrl(), nullptr);
    RegDeleteSection(QStringLiteral("CharTableWnd"));
}

} // namespace
