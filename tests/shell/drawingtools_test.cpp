// The drawing tools as the user meets them: the drawing-tool menu (ids, texts and
// shortcuts in order), the two drawing bars and the two shape palettes (buttons and
// separators), the tool each command chooses, every button's own image, and the
// cursor (and its hot spot) each tool mode shows in the edit view. All of it is built
// from one table of tools; this is what that table must keep giving.

#include "commands/toolcommands.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "editview/viewresources.h"
#include "framework/commandids.h"
#include "shell/mainmenus.h"
#include "shell/toolbarimages.h"
#include "shell/toolbarset.h"

#include "fakehost.h"
#include "require.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One expected row of the drawing-tool menu. The same rows check the menu entries and the mapping
// from command to tool, so an item added to or moved in the menu needs the matching change in this
// table.
struct ToolItem {
    int id;
    // UTF-8 text with the & mnemonic and, after a tab, the shortcut. It is compared as one string,
    // so a change to any of the three parts fails the test.
    const char* text;
    int32_t mode;
};

// The drawing-tool menu, in order, with the tool each item chooses.
const ToolItem kMenu[] = {
    {32773, "選択(&A)\tCtrl+Shift+A", kToolSelect},
    {32786, "オンカーブ点(&E)\tCtrl+Shift+E", kToolOnCurvePoint},
    {32776, "オフカーブ点(&F)\tCtrl+Shift+F", kToolOffCurvePoint},
    {32818, "長方形(&I)\tCtrl+Shift+I", kToolRectangle},
    {32820, "楕円(&J)\tCtrl+Shift+J", kToolEllipse},
    {32821, "直線(&G)\tCtrl+Shift+G", kToolLine},
    {32822, "多角形(&H)\tCtrl+Shift+H", kToolPolygon},
    {32900, "縦方向点揃え(&U)\tCtrl+Shift+U", kToolAlignVertical},
    {32901, "横方向点揃え(&T)\tCtrl+Shift+T", kToolAlignHorizontal},
    {33012, "鉛筆(&K)\tCtrl+Shift+K", kToolPencil},
    {33322, "太鉛筆(&L)\tCtrl+Shift+L", kToolThickPencil},
    {33007, "オンカーブ点の挿入(&M)\tCtrl+Shift+M", kToolInsertOnCurvePoint},
    {33008, "オフカーブ点の挿入(&N)\tCtrl+Shift+N", kToolInsertOffCurvePoint},
    {33009, "補助線(&P)\tCtrl+Shift+P", kToolGuideLine},
    {33319, "物差し(&Q)\tCtrl+Shift+Q", kToolMeasure},
    {33010, "消しゴム(&O)\tCtrl+Shift+O", kToolEraser},
    {33017, "スクロール(&D)\tCtrl+Shift+D", kToolScroll},
    {33116, "なげなわ(&B)\tCtrl+Shift+B", kToolLasso},
    {33323, "切り取り選択(&C)\tCtrl+Shift+C", kToolCutSelect},
    {32898, "ナイフ(&S)\tCtrl+Shift+S", kToolKnife},
    {32897, "接着剤(&R)\tCtrl+Shift+R", kToolGlue},
    {33455, "回転・斜体変形(&Z)\tCtrl+Shift+Z", kToolRotateSkew},
};

// Looks through one level only and does not descend into children, so nested popups take one call
// per level. The text must match exactly, mnemonic included. The result points into the caller's
// vector, which must outlive it; nullptr means no popup has that text.
const KvMenuEntry* FindPopup(const std::vector<KvMenuEntry>& entries, const QString& text)
{
    for (const KvMenuEntry& e : entries) {
        // The kind is tested too, so a plain command with the same text is passed over.
        if (e.kind == KvMenuEntry::Popup && e.text == text)
            return &e;
    }
    return nullptr;
}

TEST(DrawingTools, TheMenuListsEveryToolWithItsTextAndShortcut)
{
    // Held in a named variable because the pointers and references taken below reach into it.
    const std::vector<KvMenuEntry> menu = MainMenu(kMenuOutline);
    const KvMenuEntry* tools = FindPopup(menu, QStringLiteral("ツール(&T)"));
    ASSERT_NE(tools, nullptr);
    // front() on an empty vector is undefined, so the test has to stop here if the popup has no
    // children.
    ASSERT_FALSE(tools->children.empty());
    // Taken by position, so the drawing tools must stay the first entry of this popup.
    const KvMenuEntry& drawing = tools->children.front();
    EXPECT_EQ(drawing.text, QStringLiteral("描画ツールバー(&T)"));
    // The tools, then after a separator the selection's mirror images and centring.
    const std::pair<int, const char*> selectionItems[] = {
        {32904, "横方向鏡面反転(&V)\tCtrl+Shift+V"},
        {32902, "縦方向鏡面反転(&W)\tCtrl+Shift+W"},
        {32923, "左右中央(&X)\tCtrl+Shift+X"},
        {32942, "上下中央(&Y)\tCtrl+Shift+Y"},
    };
    // 22 tools, 1 separator and 4 selection items make 27. This must be an ASSERT, since the loops
    // below index up to 26 without further checks.
    ASSERT_EQ(drawing.children.size(), std::size(kMenu) + 1 + std::size(selectionItems));
    for (size_t i = 0; i < std::size(kMenu); ++i) {
        // Adds the command id to any failure message, as the loop index alone would not show which
        // row broke.
        SCOPED_TRACE(kMenu[i].id);
        EXPECT_EQ(drawing.children[i].kind, KvMenuEntry::Command);
        EXPECT_EQ(drawing.children[i].id, kMenu[i].id);
        EXPECT_EQ(drawing.children[i].text, QString::fromUtf8(kMenu[i].text));
        EXPECT_EQ(ToolModeOfCommand(kMenu[i].id), kMenu[i].mode);
    }
    EXPECT_EQ(drawing.children[std::size(kMenu)].kind, KvMenuEntry::Separator);
    for (size_t i = 0; i < std::size(selectionItems); ++i) {
        // Skips the tools and the separator: i = 0 gives 22 + 1 + 0 = 23, and i = 3 gives the last
        // entry, 26.
        const KvMenuEntry& item = drawing.children[std::size(kMenu) + 1 + i];
        EXPECT_EQ(item.id, selectionItems[i].first);
        EXPECT_EQ(item.text, QString::fromUtf8(selectionItems[i].second));
    }
    // Without an outline window there is no drawing-tool menu.
    const std::vector<KvMenuEntry> plainMenu = MainMenu(kMenuMainFrame);
    const KvMenuEntry* plainTools = FindPopup(plainMenu, QStringLiteral("ツール(&T)"));
    ASSERT_NE(plainTools, nullptr);
    // The popup itself must still exist in the plain menu; just its drawing child has to be
    // absent.
    EXPECT_EQ(FindPopup(plainTools->children, QStringLiteral("描画ツールバー(&T)")), nullptr);
}

TEST(DrawingTools, TheBarsAndPalettesHoldTheirButtonsInOrder)
{
    // A 0 in these lists is a separator. The first bar holds 15 tools and the second 7, which
    // together are the 22 commands of the menu table, none of them repeated.
    EXPECT_EQ(ToolBarButtons(kvcmd::kIdwDrawToolBar1),
              (std::vector<int>{32773, 0, 32786, 32776, 0, 32818, 32820, 32821, 32822, 0, 33012, 33322, 0, 33007,
                                33008, 33010, 0, 33009, 33319, 0, 33017}));
    EXPECT_EQ(ToolBarButtons(kvcmd::kIdwDrawToolBar2),
              (std::vector<int>{32900, 32901, 0, 33116, 33323, 0, 32898, 32897, 0, 33455}));
    // The palettes hold eight buttons each and no separator.
    EXPECT_EQ(ToolBarButtons(kvcmd::kIdwSubToolBar1),
              (std::vector<int>{32869, 32874, 32870, 32875, 32871, 32876, 32873, 32877}));
    EXPECT_EQ(ToolBarButtons(kvcmd::kIdwSubToolBar2),
              (std::vector<int>{32868, 32889, 32886, 32890, 32887, 32891, 32888, 32879}));
    EXPECT_TRUE(OptionalToolBarButtons(kvcmd::kIdwDrawToolBar1).empty());
    EXPECT_TRUE(OptionalToolBarButtons(kvcmd::kIdwDrawToolBar2).empty());
    // Every button has an image of its own, and the two palettes' directions differ.
    for (const int bar : {kvcmd::kIdwDrawToolBar1, kvcmd::kIdwDrawToolBar2, kvcmd::kIdwSubToolBar1,
                          kvcmd::kIdwSubToolBar2}) {
        for (const int id : ToolBarButtons(bar)) {
            // Separators have no image to look up.
            if (id != 0) {
                EXPECT_TRUE(HasToolbarImage(id)) << id;
            }
        }
    }
    // The first pair are neighbours in one palette; the next pair are the first buttons of the two
    // palettes.
    EXPECT_NE(DrawToolbarImage(32869, 16), DrawToolbarImage(32874, 16));
    EXPECT_NE(DrawToolbarImage(32869, 16), DrawToolbarImage(32868, 16));
}

TEST(DrawingTools, EachToolModeShowsItsCursor)
{
    const QString font = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    KV_REQUIRE(QFile::exists(font)) << "IPAex Gothic is not installed";
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(font));
    // Declared after the document it refers to, so it is destroyed before it.
    CKanvelView view(doc, 0);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The expected cursor id for a mode, and that cursor's hot spot in pixels from its top-left
    // corner.
    struct Case {
        int32_t mode;
        int cursor;
        QPoint hotSpot;
    };
    // Modes 0 and 22 take the cursor of what lies under the pointer (the arrow here).
    const Case cases[] = {
        {kToolSelect, 387, {1, 1}},
        {kToolOnCurvePoint, 264, {15, 15}},
        {kToolOffCurvePoint, 264, {15, 15}},
        {kToolRectangle, 264, {15, 15}},
        {kToolEllipse, 264, {15, 15}},
        {kToolLine, 264, {15, 15}},
        {kToolPolygon, 264, {15, 15}},
        {kToolAlignVertical, 273, {15, 15}},
        {kToolAlignHorizontal, 272, {15, 15}},
        {kToolPencil, 263, {2, 30}},
        {kToolThickPencil, 263, {2, 30}},
        {kToolInsertOnCurvePoint, 260, {15, 15}},
        {kToolInsertOffCurvePoint, 260, {15, 15}},
        {kToolGuideLine, 264, {15, 15}},
        {kToolMeasure, 264, {15, 15}},
        {kToolEraser, 261, {4, 23}},
        {kToolZoom, 268, {12, 12}},
        {kToolScroll, 267, {16, 16}},
        {kToolLasso, 293, {3, 29}},
        {kToolCutSelect, 293, {3, 29}},
        {kToolKnife, 357, {2, 30}},
        {kToolGlue, 358, {3, 30}},
        {kToolRotateSkew, 387, {1, 1}},
    };
    // The cases include kToolZoom, which has no row in the menu table, so they number 23 rather
    // than 22.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode is written straight into the character, without running a command, so
        // SetToolCursor must be called by hand to pick it up.
        view.CurrentChar().m_nToolMode = c.mode;
        EXPECT_TRUE(view.SetToolCursor());
        EXPECT_EQ(view.CursorId(), c.cursor);
        // Loaded from the expected id, not read back from the view. The check above ties the view
        // to that id; for the eraser, the view must report 261, and cursor 261 must have its hot
        // spot at (4, 23).
        const QCursor cursor = LoadViewCursor(c.cursor);
        // Qt reports this shape for cursors made from an image, so a fallback to a standard arrow
        // would fail here.
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), c.hotSpot);
    }
    view.CurrentChar().m_nToolMode = kToolSelect;
}

} // namespace
