// The character table in its list form, offscreen: the list in the table's place,
// clicks and double clicks opening the row's character, a header click sorting, the M
// key finding the active edit window's character, the band's slide, the bar's
// controls refilling the list, and the command that switches the form.

#include "chartable/chartablelistctrl.h"
#include "chartable/chartablesettingsdlg.h"
#include "chartable/chartablewnd.h"
#include "chartablesection.h"
#include "document/kanveldoc.h"
#include "fakehost.h"
#include "framework/commandids.h"
#include "ipafonts.h"
#include "platform/settingsstore.h"
#include "require.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using chartabletest::kSection;
using ipafonts::kIpaexGothic;

// Opens a CCharTableWnd on IPAex Gothic with the list form stored as its setting, then drives it
// by mouse, key and direct calls and reads the result back. The settings store carries the form
// into the window's constructor, so settings must be written before Open is called. The list, the
// band above it and the bar's combo boxes are checked against the rows of list.List(), which holds
// the order on screen. Windows refer to the fixture's document, and each test body destroys its
// windows before the fixture goes.
class CharTableListModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
        RegDeleteSection(kSection);
        RegDeleteSection(QStringLiteral("ChrTblWindow"));
        // The window picks its form while it is constructed, so this must be stored before Open;
        // with 0 here ListCtrl() would be null.
        RegWriteDWORD(kSection, QStringLiteral("bListMode"), 1);
        ASSERT_TRUE(m_doc.OnOpenDocument(kIpaexGothic));
    }
    void TearDown() override { RegDeleteSection(kSection); }
    std::unique_ptr<CCharTableWnd> Open()
    {
        // The caller owns the window. EXPECT is used below instead of ASSERT because an ASSERT
        // returns without a value, which a function with a result cannot do.
        auto wnd = std::make_unique<CCharTableWnd>(m_doc);
        wnd->resize(760, 640);
        wnd->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(wnd.get()));
        return wnd;
    }
    // The centre of a list item's first cell, in the list's viewport.
    static QPoint ItemPoint(CCharTableListCtrl& list, int item, int column = 1)
    {
        // Scrolling comes first: visualRect of a row outside the viewport lies outside it too, and
        // a click sent there would miss the list.
        list.scrollTo(list.model()->index(item, column));
        return list.visualRect(list.model()->index(item, column)).center();
    }
    // Declared before the document, so the host exists while the document is constructed, used and
    // destroyed.
    FakeHost m_host;
    CKanvelDoc m_doc;
};

TEST_F(CharTableListModeTest, TheListTakesTheGridsPlaceSortedByCode)
{
    const auto wnd = Open();
    CCharTableListCtrl* list = wnd->ListCtrl();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(wnd->StripWidget()->isVisible());
    // At the height of 640 that Open asks for, an eighth is exactly the lower limit of 80.
    EXPECT_EQ(wnd->StripWidget()->height(), std::max(wnd->height() / 8, 80));
    EXPECT_EQ(list->model()->columnCount(), 7);
    // Column 1 holds the code, and its header names the current code kind; it changes when the
    // kind does.
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("シフトJIS"));
    EXPECT_EQ(list->SortColumn(), 1);
    EXPECT_GT(list->model()->rowCount(), 7000);
    // The sample check box has nothing to show here.
    EXPECT_FALSE(wnd->findChild<QWidget*>(QStringLiteral("grid"))->isVisible());
}

TEST_F(CharTableListModeTest, ClicksOpenTheCharacterOfTheRowClicked)
{
    const auto wnd = Open();
    CCharTableListCtrl& list = *wnd->ListCtrl();
    QSignalSpy spy(wnd.get(), &CCharTableWnd::openCharRequested);
    // FindRow gives the position in the current sort order, or -1 when no row has that code, so
    // the result goes stale once the list is sorted again.
    const int item = list.List().FindRow(0x82A0, 0, kTableCodeShiftJIS);
    ASSERT_GE(item, 0);
    // Without single-click opening a click only selects.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, ItemPoint(list, item));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(list.SelectedItem(), item);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, ItemPoint(list, item));
    // Only a lower bound is set on the number of signals; the last one is examined.
    ASSERT_GE(spy.count(), 1);
    const QList<QVariant> args = spy.takeLast();
    // The signal carries the code first and its kind third, so 0x82A0 is to be read as Shift JIS.
    EXPECT_EQ(args[0].toUInt(), 0x82A0u);
    EXPECT_EQ(args[1].toUInt(), 0u);
    EXPECT_EQ(args[2].toInt(), kTableCodeShiftJIS);
    EXPECT_FALSE(args[3].toBool());
    // After sorting by advance width the rows move; a click still opens its own row.
    list.SortBy(3, false);
    // Drops what the double click left, so that the count below belongs to the direct call alone.
    spy.clear();
    // Single-click opening is off here, yet this call opens the row because its second argument is
    // true. Row 5 now holds a different place in the font than it did in code order, so the
    // expected code is read from the sorted list.
    wnd->OnListClick(5, true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst()[0].toUInt(), list.List().Row(5).code);
}

TEST_F(CharTableListModeTest, SingleClickOpeningOpensOnTheFirstClick)
{
    // Stored before Open for the same reason as the list form: the window under test has to start
    // with it.
    RegWriteDWORD(kSection, QStringLiteral("CHRTBLWND_bSGClick"), 1);
    const auto wnd = Open();
    CCharTableListCtrl& list = *wnd->ListCtrl();
    QSignalSpy spy(wnd.get(), &CCharTableWnd::openCharRequested);
    const int item = list.List().FindRow(0x889F, 0, kTableCodeShiftJIS);   // 亜
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, ItemPoint(list, item));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst()[0].toUInt(), 0x889Fu);
    // Opening on a single click must not leave the keyboard focus elsewhere, or the list's keys
    // would stop working.
    EXPECT_TRUE(list.hasFocus());
}

TEST_F(CharTableListModeTest, AHeaderClickSortsAndASecondOneTurnsTheOrder)
{
    const auto wnd = Open();
    CCharTableListCtrl& list = *wnd->ListCtrl();
    QHeaderView* header = list.horizontalHeader();
    // The middle of the section is used because a press near a section's edge starts a resize in
    // QHeaderView instead of a sort.
    const QPoint advance(header->sectionViewportPosition(3) + header->sectionSize(3) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, advance);
    EXPECT_EQ(list.SortColumn(), 3);
    EXPECT_TRUE(list.SortAscending());
    // The sort is judged by its two ends: ascending puts the smallest advance in row 0 and the
    // largest in the last row, and the second click swaps them. The strict comparison also needs
    // the font to have more than one advance width.
    const int rows = list.model()->rowCount();
    EXPECT_LE(list.List().SortKey(0, 3), list.List().SortKey(size_t(rows - 1), 3));
    EXPECT_LT(list.List().SortKey(0, 3), list.List().SortKey(size_t(rows - 1), 3));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, advance);
    EXPECT_FALSE(list.SortAscending());
    EXPECT_GT(list.List().SortKey(0, 3), list.List().SortKey(size_t(rows - 1), 3));
    // The view's model and the sorted list must agree on which character row 0 is, since clicks
    // are resolved by row.
    EXPECT_EQ(list.model()->data(list.model()->index(0, 3)).toString(), list.List().CellText(0, 3));
}

TEST_F(CharTableListModeTest, TheMKeySelectsTheActiveCharactersOwnRow)
{
    const auto wnd = Open();
    CCharTableListCtrl& list = *wnd->ListCtrl();
    wnd->SetCodeKind(kTableCodeUnicode);
    // U+2011 shares its glyph with U+002D, which comes first in the list.
    wnd->activeViewChar = [](uint32_t& code, int32_t& kind) {
        code = 0x2011;
        kind = kTableCodeUnicode;
        return true;
    };
    // The key is handled by the list, so the list takes the focus before it is sent.
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_M);
    ASSERT_GE(list.SelectedItem(), 0);
    // A search by glyph would stop at U+002D, the earlier row with the same glyph; the row must be
    // found by its code.
    EXPECT_EQ(list.List().Row(size_t(list.SelectedItem())).code, 0x2011u);
    // Ctrl+M does not, nor does a character the font lacks.
    wnd->activeViewChar = [](uint32_t& code, int32_t& kind) {
        code = 0x3042;
        kind = kTableCodeUnicode;
        return true;
    };
    QTest::keyClick(&list, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(list.List().Row(size_t(list.SelectedItem())).code, 0x2011u);
    wnd->SelectChar(0xE000, kTableCodeUnicode);
    EXPECT_EQ(list.List().Row(size_t(list.SelectedItem())).code, 0x2011u);
}

TEST_F(CharTableListModeTest, TheBandSlidesOverTenTicksAfterASelectionMoves)
{
    const auto wnd = Open();
    CCharTableListCtrl& list = *wnd->ListCtrl();
    // No item has been drawn as the centre yet, which is why the first selection has nothing to
    // slide from.
    EXPECT_EQ(wnd->StripIndex(), -1);
    list.SelectItem(20);
    // The first selection is drawn still.
    EXPECT_EQ(wnd->StripTick(), 0);
    // StripIndex follows what was painted, not what is selected: it becomes 20 only with this
    // still repaint, and the next selection needs it as the start of its slide.
    wnd->StripWidget()->repaint();
    EXPECT_EQ(wnd->StripIndex(), 20);
    // Selecting 21 after 20 was drawn starts the slide at tick 1.
    list.SelectItem(21);
    EXPECT_EQ(wnd->StripTick(), 1);
    const std::vector<KvStripItem> frame = wnd->StripItems();
    ASSERT_EQ(frame.size(), 8u);
    // The sliding frame has eight squares and begins at item 17, four before the new selection 21.
    EXPECT_EQ(frame.front().item, 17);
    // The timer's handler is called directly, so the slide advances without the event loop. Nine
    // calls take the tick from 1 to 10, and the call after the loop ends the slide by setting it
    // back to 0.
    for (int i = 2; i <= 10; ++i) {
        wnd->OnStripTimer();
        EXPECT_EQ(wnd->StripTick(), i);
        EXPECT_EQ(wnd->StripIndex(), 20) << "the still frame is drawn last";
    }
    wnd->OnStripTimer();
    EXPECT_EQ(wnd->StripTick(), 0);
    // With the tick at 0 a repaint draws the still frame, and only then does StripIndex move from
    // 20 to 21.
    wnd->StripWidget()->repaint();
    EXPECT_EQ(wnd->StripIndex(), 21);
    // The band shows the selection's glyph in black on the lightest square.
    const QImage band = wnd->StripWidget()->grab().toImage();
    // In the still frame the selected item is at index 4. Its coordinates are used directly as
    // pixels of the grabbed image, which holds at a device pixel ratio of 1.
    const KvStripItem centre = wnd->StripItems()[4];
    int black = 0, light = 0;
    for (int y = centre.y; y < centre.y + centre.size; ++y)
        for (int x = centre.x; x < centre.x + centre.size; ++x) {
            const QRgb p = band.pixel(x, y);
            // Glyph edges are smoothed, so anything darker than grey 60 counts as black, while the
            // square's background must match white exactly.
            black += qGray(p) < 60 ? 1 : 0;
            light += p == qRgb(255, 255, 255) ? 1 : 0;
        }
    EXPECT_GT(black, 20);
    EXPECT_GT(light, centre.size * centre.size / 3);
    // A pixel in the band's corner lies outside the squares and shows the band's own grey.
    EXPECT_EQ(band.pixel(1, 1), qRgb(0x5A, 0x5A, 0x5A));

    // A table made while another one slides starts still.
    list.SelectItem(22);
    EXPECT_EQ(wnd->StripTick(), 1);
    const auto next = Open();
    EXPECT_EQ(next->StripTick(), 0);
}

TEST_F(CharTableListModeTest, AnInstalledFontsBandShowsTheFaceUnlessTheGlyphWasChanged)
{
    m_doc.m_bInstalledFont = 1;
    m_doc.m_strInstalledFaceName = QStringLiteral("IPAexGothic");
    // Clearing the flag before the window opens lets the check further down show that drawing the
    // band loaded no outline.
    for (CCharTblData& entry : m_doc.m_arrCharTbl)
        entry.m_bLoaded = 0;
    const auto wnd = Open();
    CCharTableListCtrl& list = *wnd->ListCtrl();
    const int item = list.List().FindRow(0x82A0, 0, kTableCodeShiftJIS);   // あ
    list.SelectItem(item);
    wnd->StripWidget()->repaint();
    const KvStripItem centre = wnd->StripItems()[4];
    // Takes a tenth off each side, so the square's border is not counted: a square of 80 leaves
    // the 64 pixels in its middle.
    const QRect inner(centre.x + centre.size / 10, centre.y + centre.size / 10, centre.size * 8 / 10, centre.size * 8 / 10);
    // grab() renders the band anew, so each call counts the state of the document at that moment.
    auto black = [&] {
        const QImage band = wnd->StripWidget()->grab().toImage();
        int n = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                n += qGray(band.pixel(x, y)) < 60 ? 1 : 0;
        return n;
    };
    const int text = black();
    EXPECT_GT(text, 40);
    const uint16_t glyph = m_doc.FindGlyphIndex(0x82A0, 0, kTableCodeShiftJIS, false);
    EXPECT_FALSE(m_doc.m_arrCharTbl[glyph].m_bLoaded) << "the file is not read for an installed font";
    // Changed to a square over the em box: the band shows the square.
    CCharTblData& entry = m_doc.m_arrCharTbl[glyph];
    const int16_t top = m_doc.m_nAscent, bottom = int16_t(-m_doc.m_nDescent);
    // One closed contour of four on-curve points running up the left side, across the top and down
    // the right. The first point must carry the start flag and the last the end flag, since they
    // mark where the contour begins and closes.
    entry.m_arrPoints = {CGlyphPoint(int16_t(0), bottom, uint16_t(kPointOnCurve | kPointContourStart)),
                         CGlyphPoint(int16_t(0), top, uint16_t(kPointOnCurve)),
                         CGlyphPoint(int16_t(2048), top, uint16_t(kPointOnCurve)),
                         CGlyphPoint(int16_t(2048), bottom, uint16_t(kPointOnCurve | kPointContourEnd))};
    entry.m_bLoaded = 1;
    // This flag turns the band from the installed face to the document's outline; the loaded flag
    // says that the points are there to draw.
    entry.m_bModified = 1;
    wnd->StripWidget()->repaint();
    // The glyph fills the em box, so most of the inner square must be black, far more than the
    // strokes of あ covered.
    EXPECT_GT(black(), inner.width() * inner.height() * 3 / 4);
    EXPECT_GT(black(), text * 2);
}

TEST_F(CharTableListModeTest, AnEmptyEmBoxLeavesTheSquaresEmpty)
{
    // Ascent and descent of 0 make an em box without height, from which no scale for a glyph can
    // be worked out. Both are set before Open so that the first paint meets them.
    m_doc.m_nAscent = 0;
    m_doc.m_nDescent = 0;
    const auto wnd = Open();
    wnd->ListCtrl()->SelectItem(30);
    wnd->StripWidget()->repaint();
    const QImage band = wnd->StripWidget()->grab().toImage();
    const KvStripItem centre = wnd->StripItems()[4];
    for (int y = centre.y; y < centre.y + centre.size; ++y)
        for (int x = centre.x; x < centre.x + centre.size; ++x)
            ASSERT_EQ(band.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST_F(CharTableListModeTest, TheBarsControlsRefillTheListKeepingItsSort)
{
    const auto wnd = Open();
    CCharTableListCtrl& list = *wnd->ListCtrl();
    // Neither the default column nor the default direction, so a refill that fell back to sorting
    // by code would be noticed.
    list.SortBy(0, false);
    // The combo boxes are told apart by their order in the window: the first is the code kind, the
    // second the block. value() gives null when there are too few.
    auto* kind = wnd->findChildren<QComboBox*>().value(0);
    ASSERT_NE(kind, nullptr);
    kind->setCurrentIndex(2);   // Unicode
    EXPECT_EQ(list.List().CodeKind(), kTableCodeUnicode);
    EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Unicode"));
    EXPECT_EQ(list.SortColumn(), 0);
    EXPECT_FALSE(list.SortAscending());
    EXPECT_GT(list.List().SortKey(0, 0), list.List().SortKey(1, 0));
    wnd->SetDisplayMode(KvCharTableMode::VerticalForms);
    CWordArray vertical;
    m_doc.GetVerticalFormCodesUnicode(vertical);
    // In the vertical forms mode the list has one row for each code the document gives, so the two
    // counts must match.
    EXPECT_EQ(size_t(list.model()->rowCount()), vertical.size());
    // The block combo brings a block's first character to the top without selecting it.
    wnd->SetDisplayMode(KvCharTableMode::Normal);
    // Back to code order, where the characters of a block stand together and its first one leads
    // them.
    list.SortBy(1, true);
    auto* block = wnd->findChildren<QComboBox*>().value(1);
    const int hiragana = block->findText(QStringLiteral("ひらがな"));
    ASSERT_GE(hiragana, 0);
    block->setCurrentIndex(hiragana);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it.
    emit block->activated(hiragana);
    // The row at the viewport's upper edge, or -1 when there is none there.
    const int top = list.rowAt(0);
    ASSERT_GE(top, 0);
    EXPECT_EQ(list.List().Row(size_t(top)).code, 0x3041u);
}

TEST_F(CharTableListModeTest, TheSettingsDialogsFilterAndTheCreatedListRefillTheList)
{
    const auto wnd = Open();
    CCharTableListCtrl& list = *wnd->ListCtrl();
    const int all = list.model()->rowCount();
    // Starts from the window's current values, so applying them changes the one option set here
    // and nothing else.
    KvCharTableDlgValues v = wnd->SettingsDialogValues();
    v.onlyCreated = true;
    wnd->ApplySettingsDialog(v);
    const size_t created = wnd->Layout().CreatedCodes().size();
    EXPECT_EQ(size_t(list.model()->rowCount()), created);
    EXPECT_LT(list.model()->rowCount(), all);
    // A character taken off the created list leaves the list when the table refreshes.
    const uint32_t first = list.List().Row(0).code;
    ASSERT_TRUE(wnd->RemoveCreatedChar(kTableCodeShiftJIS, first, 0, false));
    // Taking a character off the created list does not refill the list by itself here; the table
    // is refreshed explicitly.
    wnd->RefreshTable();
    EXPECT_EQ(size_t(list.model()->rowCount()), created - 1);
    EXPECT_EQ(list.List().FindRow(first, 0, kTableCodeShiftJIS), -1);
    v.onlyCreated = false;
    wnd->ApplySettingsDialog(v);
    // The character left the created list, not the font, so without the filter the full count
    // comes back.
    EXPECT_EQ(list.model()->rowCount(), all);
}

TEST_F(CharTableListModeTest, CopyTakesTheSelectedRowsCharacter)
{
    const auto wnd = Open();
    CCharTableListCtrl& list = *wnd->ListCtrl();
    list.SelectItem(list.List().FindRow(0x82A0, 0, kTableCodeShiftJIS));
    ASSERT_TRUE(wnd->OnTableCommand(kvcmd::kCharTableCopy));
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The row is found by its Shift JIS code, but the clipboard receives Unicode text.
    EXPECT_EQ(data->text(), QStringLiteral("あ"));
}

TEST_F(CharTableListModeTest, TheListCommandStoresTheOtherFormAndAsksForANewWindow)
{
    const auto wnd = Open();
    QSignalSpy spy(wnd.get(), &CCharTableWnd::recreateRequested);
    const std::unique_ptr<QMenu> menu = wnd->BuildWindowMenu();
    EXPECT_EQ(menu->objectName(), QStringLiteral("544"));
    // Kept in a variable because actions() returns a list by value; iterators from two separate
    // calls would not belong together.
    const auto actions = menu->actions();
    const auto it = std::find_if(actions.begin(), actions.end(), [](QAction* a) {
        // Menu entries carry their command number as object name, so they are found without
        // depending on their wording.
        return a->objectName() == QString::number(kvcmd::kCharTableListMode);
    });
    ASSERT_NE(it, actions.end());
    EXPECT_TRUE((*it)->isEnabled());
    EXPECT_TRUE((*it)->isChecked());
    // Live scrolling is not offered in the list form's menu.
    EXPECT_TRUE(std::none_of(actions.begin(), actions.end(), [](QAction* a) {
        return a->objectName() == QString::number(kvcmd::kCharTableLiveScroll);
    }));
    // The open window keeps its form: the command stores the opposite value and emits a signal,
    // and the receiver has to make the new window.
    ASSERT_TRUE(wnd->OnTableCommand(kvcmd::kCharTableListMode));
    EXPECT_EQ(spy.count(), 1);
    // Starts at a value the command never stores, so a read that left it untouched could not pass
    // for 0.
    uint32_t stored = 9;
    ASSERT_TRUE(RegReadDWORD(kSection, QStringLiteral("bListMode"), stored));
    EXPECT_EQ(stored, 0u);
    // The grid form made from that setting has no list.
    CCharTableWnd grid(m_doc);
    EXPECT_EQ(grid.ListCtrl(), nullptr);
}

} // namespace
