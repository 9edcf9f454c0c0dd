// The view's popup menus: which one a right click opens for what lies under the
// pointer, how its items are laid out, and how a right click completes the contour
// being drawn. The commands themselves belong to the view's command groups and the
// document; a chosen item runs through the program's command chain.

#include "editview/viewpopup.h"

#include "document/kanveldoc.h"
#include "document/toolmode.h"
#include "editview/kanvelview.h"
#include "editview/mouseinput.h"
#include "editview/tooltable.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "framework/plainmenustyle.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace {

std::vector<KvPopupItem> Join(std::vector<KvPopupItem> a, const std::vector<KvPopupItem>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<KvPopupItem> Sub(const char* caption, std::vector<KvPopupItem> items)
{
    return {KvPopupItem(0, caption, std::move(items))};
}

} // namespace

const KvPopupMenu* FindPopupMenu(int menuId)
{
    using namespace kvcmd;
    // The items every outline menu starts with (the default menu's).
    static const std::vector<KvPopupItem> kDefaultItems = {
        {kEditUndo, "元に戻す(&U)"}, {kEditRedo, "やり直し(&R)"}, {0, nullptr},
        {kEditCut, "切り取り(&T)"}, {kEditCopy, "コピー(&C)"}, {kEditPaste, "貼り付け(&P)"},
        {kEditDelete, "削除(&D)"}, {kEditSelectAll, "すべて選択(&L)"}, {kSelectContourAtClick, "輪郭を選択(&O)"},
        {kEditSelectNone, "選択解除(&N)"},
    };
    static const std::vector<KvPopupItem> kTransformItems = {
        {kSelectionScale, "拡大・縮小..."}, {kSelectionRotate, "回転..."}, {kSelectionSkewVertical, "上下斜体変形..."},
        {kSelectionSkewHorizontal, "左右斜体変形..."}, {kSelectionMove, "移動..."},
    };

    static const std::vector<KvPopupMenu> menus = {
        {kPopupDefault, "デフォルトのポップアップメニュー", kDefaultItems},
        {kPopupSelection, "選択範囲内右マウスボタンによるポップアップメニュー",
         Join(Join(kDefaultItems, {{0, nullptr}}), kTransformItems)},
        {kPopupRotateSkew, "回転・斜体変形ポップアップメニュー",
         Join(Join(kDefaultItems, {{0, nullptr}, {kTransformCentre, "変形中心..."}}), kTransformItems)},
        {kPopupPoint, "右マウスボタンによるポップアップメニュー",
         {{kPopupDeletePoint, "削除"}, {kPopupNumericInput, "数値入力"},
          {kPopupAddOnCurvePoint, "オンカーブ点の追加"}, {kPopupAddOffCurvePoint, "オフカーブ点の追加"},
          {kPopupToOnCurve, "オンカーブ点に変換"}, {kPopupToOffCurve, "オフカーブ点に変換"},
          {kPopupMakeContourStart, "輪郭開始点にする"}, {kPopupRoundCorner, "丸みを付ける"}}},
        {kPopupContour, "右マウスボタンによるポップアップメニュー",
         Join({{kContourSelect, "選択"}, {kContourDelete, "削除"}, {kContourReverse, "逆回り"}},
              Sub("極点を追加", {{kContourExtremeTop, "上"}, {kContourExtremeBottom, "下"},
                                 {kContourExtremeLeft, "左"}, {kContourExtremeRight, "右"},
                                 {kContourExtremeAll, "上下左右"}}))},
        {kPopupGuide, "補助線上右マウスボタンによるポップアップメニュー",
         {{kGuideLineDelete, "削除"}, {kGuideLineProperties, "プロパティ..."}, {kGuideLineLock, "ロック"}}},
    };
    for (const KvPopupMenu& m : menus) {
        if (m.id == menuId)
            return &m;
    }
    return nullptr;
}

int ChoosePopupMenu(const KvPopupPlace& place)
{
    if (place.selectionBoxValid)
        return kPopupSelection;
    if (place.floatingCopy)
        return kPopupDefault;
    if (place.pointHit)
        return kPopupPoint;
    if (place.segmentHit)
        return kPopupContour;
    if (place.guideHit)
        return kPopupGuide;
    return kPopupDefault;
}

bool CanCompleteContourByRightClick(const std::vector<CGlyphPoint>& points)
{
    const size_t n = points.size();
    if (n == 0 || points[n - 1].IsContourStart())
        return false;
    return n < 2 || !points[n - 2].IsContourStart();
}

namespace {

// The items are the program's actions of their commands, so that they look and follow
// the update pass as the menus' items do. A command that only the popups carry gets
// the popup's text.
void FillMenu(QMenu& menu, const std::vector<KvPopupItem>& items, KvCommandRegistry& registry)
{
    for (const KvPopupItem& item : items) {
        if (!item.submenu.empty()) {
            QMenu* sub = menu.addMenu(QString::fromUtf8(item.text));
            FillMenu(*sub, item.submenu, registry);
            continue;
        }
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = registry.Action(item.id);
        if (action->text().isEmpty())
            registry.Register(item.id, QString::fromUtf8(item.text));
        // The popups name no keys; the menu bar's menus do.
        action->setShortcutVisibleInContextMenu(false);
        menu.addAction(action);
    }
}

} // namespace

int CKanvelView::ShowPopupMenu(int menuId, QPoint device)
{
    const KvPopupMenu* table = FindPopupMenu(menuId);
    if (!table)
        return 0;
    // The program's registry while there is a command chain. A view outside the
    // program's windows (one on its own, as tests make) has none: its menu gets a
    // registry of its own, whose chain is the program's when one appears and else the
    // view alone.
    KvCommandRegistry* registry = CurrentCommandRegistry();
    KvCommandRouter ownRouter;
    std::unique_ptr<KvCommandRegistry> ownRegistry;
    if (!registry || registry->Router().CurrentChain().empty()) {
        ownRouter.SetChainProvider([this] {
            KvCommandRouter::Chain chain = CommandRouter().CurrentChain();
            return chain.empty() ? KvCommandRouter::Chain{this} : chain;
        });
        ownRegistry = std::make_unique<KvCommandRegistry>(ownRouter);
        registry = ownRegistry.get();
    }
    QMenu menu(this);
    menu.setTitle(QString::fromUtf8(table->caption));
    menu.setObjectName(QStringLiteral("popup%1").arg(menuId));
    FillMenu(menu, table->items, *registry);
    // The view's popups are plain menus: the actions' tool-bar images stay in the bars.
    DrawAsPlainMenu(menu);
    registry->UpdateActions();
    const QPoint global = viewport()->mapToGlobal(device);
    int chosen = 0;
    if (m_popupRunner) {
        // A runner only names its choice: the action runs it as a click would.
        chosen = m_popupRunner(menu, menuId, global);
        if (QAction* action = chosen != 0 ? registry->FindAction(chosen) : nullptr)
            action->trigger();
    } else if (QAction* action = menu.exec(global)) {
        chosen = action->data().toInt();   // its trigger has run the command
    }
    return chosen;
}

void CKanvelView::OnContextMenu(QPoint device)
{
    EndNudgeRun();
    const KvPointerPos pos = PointerPosition(device, false);
    SetPopupClickPoint(pos.logical);
    const KvToolInfo* tool = ToolOfMode(CurrentChar().m_nToolMode);
    const KvToolRightClick rightClick = tool ? tool->rightClick : KvToolRightClick::Nothing;
    if (rightClick == KvToolRightClick::SelectPopup) {
        const CViewData& view = ViewData();
        const std::vector<CGlyphPoint>& points = CurrentChar().m_arrPoints;
        const KvHitTester tester = HitTester();
        KvPopupPlace place;
        place.selectionBoxValid = view.m_bSelBoxValid != 0;
        place.floatingCopy = !view.m_arrDragPoints.empty();
        int menuId = ChoosePopupMenu(place);
        if (menuId == kPopupDefault && !place.floatingCopy) {
            // What lies under the pointer, first match wins.
            const int point = tester.HitTestPoint(points, pos.logical, m_nPointTolX, m_nPointTolY);
            std::optional<KvSegmentHit> segment;
            if (point >= 0) {
                m_nTargetPoint = point;
                place.pointHit = true;
            } else if ((segment = HitTestGlyphSegment(pos.logical))) {
                m_nTargetPoint = segment->segment;
                place.segmentHit = true;
            } else if (m_bShowGuides) {
                const KvLogicalRect client = ClientLogicalRect();
                m_nTargetVertGuide = tester.HitTestVerticalGuide(m_arrVertGuides, pos.logical, client);
                m_nTargetHorzGuide = tester.HitTestHorizontalGuide(m_arrHorzGuides, pos.logical, client);
                place.guideHit = m_nTargetVertGuide >= 0 || m_nTargetHorzGuide >= 0;
            }
            menuId = ChoosePopupMenu(place);
        }
        ShowPopupMenu(menuId, device);
        return;
    }
    if (rightClick == KvToolRightClick::RotateSkewPopup) {
        if (ViewData().m_bSelBoxValid)
            ShowPopupMenu(kPopupRotateSkew, device);
        return;
    }
    if (rightClick != KvToolRightClick::Nothing)
        CompleteContourByRightClick(rightClick);
}

void CKanvelView::CompleteContourByRightClick(KvToolRightClick how)
{
    CCharData& chr = CurrentChar();
    if (!CanCompleteContourByRightClick(chr.m_arrPoints))
        return;
    if (how == KvToolRightClick::CompleteContourEndingGesture && m_mouse.capture)
        GiveBackCapture();
    if (how == KvToolRightClick::CompleteContour)
        chr.m_nToolMode = kToolSelect;
    else
        KvMouseInput::ApplyToolContinuation(chr, bPaletteToolContinue != 0);
    chr.m_bContourClosed = 1;
    // With every contour closed already the right click only ends the tool: an undo
    // step of nothing would mark the glyph modified for nothing.
    if (chr.m_arrPoints.back().IsContourEnd()) {
        SetToolCursor();
        return;
    }
    chr.m_arrPoints.back().flags |= kPointContourEnd;
    PushUndoSnapshot(chr);
    viewport()->update();
    RefreshActiveGridView();
}
