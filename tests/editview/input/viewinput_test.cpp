// The edit view's keyboard, wheel, popup menus and drops, driven with Qt events
// offscreen: each place gets its popup menu with its items, a held arrow key (with
// its auto-repeats) moves the selection as one undo step, Ctrl+wheel zooms about the
// pointer, an outline dropped from a window of another font arrives scaled by the two
// ems where the pointer is, and a drop whose blocks cannot be trusted changes nothing.

#include "editview/kanvelview.h"

#include "document/kanveldoc.h"
#include "document/toolmode.h"
#include "editview/outlinedrag.h"
#include "editview/selectionops.h"
#include "editview/viewpopup.h"
#include "framework/commandids.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "pointlists.h"
#include "require.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFile>
#include <QFocusEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

using ipafonts::kIpaexGothic;
using pointlists::Pt;

// What a popup showed: its id and its items ("-" a separator, "text>" a submenu
// followed by its items and "<").
struct ShownMenu {
    int id = 0;
    QStringList items;
};

void ListItems(const QMenu& menu, QStringList& out)
{
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) {
            out << QStringLiteral("-");
        } else if (a->menu()) {
            out << a->text() + QStringLiteral(">");
            ListItems(*a->menu(), out);
            out << QStringLiteral("<");
        } else {
            out << QStringLiteral("%1 %2").arg(a->data().toInt()).arg(a->text());
        }
    }
}

class ViewInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
        ASSERT_TRUE(m_doc.OnOpenDocument(kIpaexGothic));
    }

    // A view on editing state 0 of doc showing a square with a square hole.
    std::unique_ptr<CKanvelView> MakeView(CKanvelDoc& doc)
    {
        CCharData& c = doc.m_arrViewData[0].m_charData;
        c.m_arrPoints = {Pt(100, 100, 0x0101), Pt(900, 100, 1), Pt(900, 900, 1), Pt(100, 900, 0x0201),
                         Pt(400, 400, 0x0101), Pt(400, 600, 1), Pt(600, 600, 1), Pt(600, 400, 0x0201)};
        doc.ResetViewUndo(0);
        auto view = std::make_unique<CKanvelView>(doc, 0);
        view->resize(800, 700);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->SetPopupRunner([this](QMenu& menu, int id, QPoint) {
            ShownMenu shown;
            shown.id = id;
            ListItems(menu, shown.items);
            m_menus.push_back(shown);
            return 0;
        });
        return view;
    }

    static QPoint At(const CKanvelView& view, int x, int y) { return view.Mapping().FontToDevice(x, y); }

    static void RightClick(CKanvelView& view, QPoint device)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, device, view.viewport()->mapToGlobal(device));
        QApplication::sendEvent(view.viewport(), &event);
    }

    static void Key(QWidget* w, QEvent::Type type, int key, bool repeat = false, Qt::KeyboardModifiers m = {})
    {
        QKeyEvent event(type, key, m, QString(), repeat);
        QApplication::sendEvent(w, &event);
    }

    FakeHost m_fakeHost;
    CKanvelDoc m_doc;
    std::vector<ShownMenu> m_menus;
};

TEST_F(ViewInputTest, EachPlaceOpensItsPopupMenuWithItsItems)
{
    auto view = MakeView(m_doc);
    // Empty space: the default menu.
    RightClick(*view, At(*view, 250, 250));
    ASSERT_EQ(m_menus.size(), 1u);
    const QStringList defaultItems = {"57643 元に戻す(&U)", "57644 やり直し(&R)", "-", "57635 切り取り(&T)",
                                      "57634 コピー(&C)", "57637 貼り付け(&P)", "32793 削除(&D)",
                                      "57642 すべて選択(&L)", "33321 輪郭を選択(&O)", "32834 選択解除(&N)"};
    EXPECT_EQ(m_menus.back().id, kPopupDefault);
    EXPECT_EQ(m_menus.back().items, defaultItems);

    // A point: its menu, and the point becomes the target of its commands.
    RightClick(*view, At(*view, 600, 600) + QPoint(1, 1));
    EXPECT_EQ(m_menus.back().id, kPopupPoint);
    EXPECT_EQ(m_menus.back().items,
              QStringList({"32808 削除", "32851 数値入力", "32809 オンカーブ点の追加", "32810 オフカーブ点の追加",
                           "32924 オンカーブ点に変換", "32925 オフカーブ点に変換", "33436 輪郭開始点にする",
                           "33161 丸みを付ける"}));
    EXPECT_EQ(view->TargetPointIndex(), 6);

    // A segment: the contour menu with its submenu; the target is the segment's first point.
    RightClick(*view, At(*view, 500, 600));
    EXPECT_EQ(m_menus.back().id, kPopupContour);
    EXPECT_EQ(m_menus.back().items,
              QStringList({"33464 選択", "33475 削除", "33478 逆回り", "極点を追加>", "33467 上", "33468 下",
                           "33469 左", "33471 右", "33473 上下左右", "<"}));
    EXPECT_EQ(view->TargetPointIndex(), 5);

    // A guide line: the guide menu, the guide targeted for its commands.
    CGuideLine guide;
    guide.m_nOffset = 1500;
    view->m_arrVertGuides.push_back(guide);
    RightClick(*view, At(*view, 1500, 300));
    EXPECT_EQ(m_menus.back().id, kPopupGuide);
    EXPECT_EQ(m_menus.back().items, QStringList({"32911 削除", "32939 プロパティ...", "33163 ロック"}));
    EXPECT_EQ(view->TargetVerticalGuide(), 0);
    EXPECT_EQ(view->TargetHorizontalGuide(), -1);
    // Hidden guides are not there for the menu.
    view->m_bShowGuides = 0;
    RightClick(*view, At(*view, 1500, 300));
    EXPECT_EQ(m_menus.back().id, kPopupDefault);

    // A selection box: the selection menu wherever the click is.
    KvSelectionOps::SelectContourOfPoint(view->CurrentChar().m_arrPoints, 4);
    ASSERT_TRUE(view->Selection().UpdateSelectionBox(true));
    RightClick(*view, At(*view, 250, 250));
    EXPECT_EQ(m_menus.back().id, kPopupSelection);
    QStringList selection = defaultItems;
    selection << "-" << "32937 拡大・縮小..." << "32913 回転..." << "32915 上下斜体変形..." << "32916 左右斜体変形..."
              << "32938 移動...";
    EXPECT_EQ(m_menus.back().items, selection);

    // The rotate and skew tool: its own menu with the transform centre.
    view->CurrentChar().m_nToolMode = kToolRotateSkew;
    RightClick(*view, At(*view, 250, 250));
    EXPECT_EQ(m_menus.back().id, kPopupRotateSkew);
    QStringList rotate = defaultItems;
    rotate << "-" << "33459 変形中心..." << "32937 拡大・縮小..." << "32913 回転..." << "32915 上下斜体変形..."
           << "32916 左右斜体変形..." << "32938 移動...";
    EXPECT_EQ(m_menus.back().items, rotate);
    const size_t shown = m_menus.size();
    // Other tools show no menu.
    view->CurrentChar().m_nToolMode = kToolEraser;
    RightClick(*view, At(*view, 250, 250));
    EXPECT_EQ(m_menus.size(), shown);
}

TEST_F(ViewInputTest, AChosenItemRunsItsCommandWhenTheViewAnswersForIt)
{
    // A view outside any frame answers for its own commands only: the guide popup's
    // run, the edit commands it shows stay disabled and choosing one does nothing.
    auto view = MakeView(m_doc);
    CGuideLine guide;
    guide.m_nOffset = 1500;
    view->m_arrVertGuides.push_back(guide);
    int choice = 0;
    std::map<int, std::pair<bool, bool>> shown;   // id: enabled, checked
    view->SetPopupRunner([&](QMenu& menu, int, QPoint) {
        shown.clear();
        for (QAction* a : menu.actions()) {
            if (!a->isSeparator())
                shown[a->data().toInt()] = {a->isEnabled(), a->isChecked()};
        }
        return choice;
    });
    choice = kvcmd::kGuideLineLock;
    RightClick(*view, At(*view, 1500, 300));
    EXPECT_EQ(shown[kvcmd::kGuideLineLock], std::make_pair(true, false));
    EXPECT_EQ(view->m_arrVertGuides[0].m_bLocked, 1);
    // The next popup shows the lock it made; choosing it again unlocks.
    RightClick(*view, At(*view, 1500, 300));
    EXPECT_EQ(shown[kvcmd::kGuideLineLock], std::make_pair(true, true));
    EXPECT_EQ(view->m_arrVertGuides[0].m_bLocked, 0);

    const std::vector<CGlyphPoint> before = view->CurrentChar().m_arrPoints;
    choice = kvcmd::kEditSelectAll;
    RightClick(*view, At(*view, 250, 250));
    EXPECT_EQ(shown[kvcmd::kEditSelectAll], std::make_pair(false, false));
    EXPECT_EQ(view->CurrentChar().m_arrPoints, before);
}

TEST_F(ViewInputTest, ARightClickCompletesAPolygonOfThreePointsAndNotOfTwo)
{
    auto view = MakeView(m_doc);
    CCharData& c = view->CurrentChar();
    c.m_nToolMode = kToolPolygon;
    c.m_bContourClosed = 0;
    c.m_arrPoints.push_back(Pt(1200, 100, 0x0101));
    c.m_arrPoints.push_back(Pt(1500, 100, 1));
    const size_t undo = view->ViewData().m_arrUndo.size();
    RightClick(*view, At(*view, 1500, 400));
    EXPECT_EQ(c.m_bContourClosed, 0);
    EXPECT_FALSE(c.m_arrPoints.back().flags & kPointContourEnd);
    c.m_arrPoints.push_back(Pt(1500, 400, 1));
    RightClick(*view, At(*view, 1500, 400));
    EXPECT_EQ(c.m_bContourClosed, 1);
    EXPECT_TRUE(c.m_arrPoints.back().flags & kPointContourEnd);
    EXPECT_EQ(c.m_nToolMode, kToolSelect) << "the polygon tool ends by the continuation rule";
    EXPECT_EQ(view->ViewData().m_arrUndo.size(), undo + 1);
    EXPECT_TRUE(m_menus.empty());
}

TEST_F(ViewInputTest, AHeldArrowKeyMovesTheSelectionAsOneUndoStep)
{
    auto view = MakeView(m_doc);
    auto& points = view->CurrentChar().m_arrPoints;
    points[2].flags |= kPointSelected;
    const int step = KvViewInput::NudgeStep(view->Zoom(), false, false);
    const size_t undo = view->ViewData().m_arrUndo.size();
    // The first press, four auto-repeats (each a release and press pair, as X11 sends
    // them), then the release.
    Key(view.get(), QEvent::KeyPress, Qt::Key_Right);
    for (int i = 0; i < 4; ++i) {
        Key(view.get(), QEvent::KeyRelease, Qt::Key_Right, true);
        Key(view.get(), QEvent::KeyPress, Qt::Key_Right, true);
        EXPECT_TRUE(view->IsNudging());
    }
    EXPECT_EQ(view->ViewData().m_arrUndo.size(), undo) << "no snapshot while the key is held";
    Key(view.get(), QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_EQ(points[2], Pt(900 + 5 * step, 900, 0x0401));
    EXPECT_EQ(points[1], Pt(900, 100, 1));
    EXPECT_FALSE(view->IsNudging());
    ASSERT_EQ(view->ViewData().m_arrUndo.size(), undo + 1);
    EXPECT_EQ(view->ViewData().m_arrUndo.back().m_arrPoints[2].x, 900 + 5 * step);
    EXPECT_TRUE(view->CurrentChar().m_bModified);
    // A repeat still queued behind the release belongs to the run that ended.
    Key(view.get(), QEvent::KeyPress, Qt::Key_Right, true);
    EXPECT_EQ(points[2].x, 900 + 5 * step);
    // Ctrl moves by one unit; Up moves up.
    Key(view.get(), QEvent::KeyPress, Qt::Key_Up, false, Qt::ControlModifier);
    Key(view.get(), QEvent::KeyRelease, Qt::Key_Up, false, Qt::ControlModifier);
    EXPECT_EQ(points[2].y, 901);
    EXPECT_EQ(view->ViewData().m_arrUndo.size(), undo + 2);
    // Nothing selected: nothing moves and no run starts.
    points[2].flags &= uint16_t(~kPointSelected);
    Key(view.get(), QEvent::KeyPress, Qt::Key_Left);
    EXPECT_FALSE(view->IsNudging());
    Key(view.get(), QEvent::KeyRelease, Qt::Key_Left);
    EXPECT_EQ(view->ViewData().m_arrUndo.size(), undo + 2);
}

TEST_F(ViewInputTest, ANudgeRunEndsWhenTheViewLosesTheFocus)
{
    auto view = MakeView(m_doc);
    auto& points = view->CurrentChar().m_arrPoints;
    points[0].flags |= kPointSelected;
    const size_t undo = view->ViewData().m_arrUndo.size();
    Key(view.get(), QEvent::KeyPress, Qt::Key_Down);
    Key(view.get(), QEvent::KeyPress, Qt::Key_Down, true);
    ASSERT_TRUE(view->IsNudging());
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(view.get(), &out);
    EXPECT_FALSE(view->IsNudging());
    EXPECT_EQ(view->ViewData().m_arrUndo.size(), undo + 1);
    EXPECT_TRUE(view->CurrentChar().m_bModified);
    // The pointer is the view's again.
    QTest::mouseMove(view->viewport(), At(*view, 300, 300));
    EXPECT_FALSE(view->IsNudging());
}

TEST_F(ViewInputTest, TabEscAndNWorkFromTheKeyboard)
{
    auto view = MakeView(m_doc);
    auto& points = view->CurrentChar().m_arrPoints;
    points[3].flags |= kPointSelected;
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_TRUE(points[0].flags & kPointSelected) << "Tab at a contour's end goes to its start";
    EXPECT_FALSE(points[3].flags & kPointSelected);
    QTest::keyClick(view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(points[3].flags & kPointSelected);

    view->CurrentChar().m_nToolMode = kToolRectangle;
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(view->CurrentChar().m_nToolMode, kToolSelect);
    EXPECT_EQ(KvSelectionOps::CountSelectedPoints(points), 0);
    // Not while a contour is drawn.
    points[3].flags |= kPointSelected;
    view->CurrentChar().m_bContourClosed = 0;
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(KvSelectionOps::CountSelectedPoints(points), 1);
    view->CurrentChar().m_bContourClosed = 1;

    view->CurrentChar().m_nToolMode = kToolPencil;
    QTest::keyClick(view.get(), Qt::Key_N);
    EXPECT_EQ(view->CurrentChar().m_nToolMode, kToolScroll);
    EXPECT_EQ(view->CurrentChar().m_nPrevToolMode, kToolPencil);
    EXPECT_TRUE(view->IsTemporaryScroll());
    EXPECT_EQ(view->CursorId(), 267);
}

TEST_F(ViewInputTest, CtrlWheelZoomsAboutThePointerAndTheWheelScrolls)
{
    auto view = MakeView(m_doc);
    const QPoint pointer = At(*view, 600, 600) + QPoint(3, -2);
    const QPoint before = view->Mapping().DeviceToFont(pointer);
    const double zoom = view->Zoom();
    auto wheel = [&](QPoint delta, Qt::KeyboardModifiers m) {
        QWheelEvent event(pointer, view->viewport()->mapToGlobal(pointer), QPoint(), delta, Qt::NoButton, m,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    };
    wheel(QPoint(0, 120), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->Zoom(), KvViewInput::WheelZoom(zoom, true));
    EXPECT_FALSE(view->IsFitToWindow());
    const QPoint after = view->Mapping().DeviceToFont(pointer);
    EXPECT_LE(std::abs(after.x() - before.x()), 1) << "the point under the pointer stays there";
    EXPECT_LE(std::abs(after.y() - before.y()), 1);
    wheel(QPoint(0, -120), Qt::ControlModifier);
    EXPECT_LT(view->Zoom(), KvViewInput::WheelZoom(zoom, true));

    // Without Ctrl: one twentieth of the page per message.
    const int y = view->Mapping().ScrollY();
    const int page = view->Mapping().VertScroll().page;
    ASSERT_GT(page, 0);
    wheel(QPoint(0, -120), {});
    EXPECT_EQ(view->Mapping().ScrollY(), y + KvViewInput::WheelScrollStep(page, -120));
    EXPECT_EQ(view->verticalScrollBar()->value(), view->Mapping().ScrollY());
    // The horizontal wheel scrolls sideways.
    const int x = view->Mapping().ScrollX();
    wheel(QPoint(-120, 0), {});
    EXPECT_GT(view->Mapping().ScrollX(), x);
}

class ViewDropTest : public ViewInputTest {
protected:
    // Sends a drag over the view and a drop at the device point; the drop's answer.
    static bool DragAndDrop(CKanvelView& view, const QMimeData& data, QPoint device, bool* entered = nullptr)
    {
        QDragEnterEvent enter(device, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view.viewport(), &enter);
        if (entered)
            *entered = enter.isAccepted();
        QDropEvent drop(QPointF(device), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view.viewport(), &drop);
        return drop.isAccepted();
    }
};

TEST_F(ViewDropTest, AnOutlineFromAnotherFontArrivesScaledWhereThePointerIs)
{
    auto source = MakeView(m_doc);
    CKanvelDoc other;
    ASSERT_TRUE(other.OnOpenDocument(kIpaexGothic));
    ASSERT_EQ(m_doc.m_head.unitsPerEm, 2048);
    other.m_head.unitsPerEm = 1000;
    auto target = MakeView(other);
    target->CurrentChar().m_arrPoints.resize(4);   // the outer square only
    target->CurrentChar().m_arrPoints[0].flags |= kPointSelected;
    target->ViewData().m_arrUndo.clear();
    target->ViewData().m_nUndoPos = -1;

    // The hole of the source, grabbed 50 right and 20 up from its corner.
    KvSelectionOps::SelectContourOfPoint(source->CurrentChar().m_arrPoints, 4);
    std::unique_ptr<QMimeData> data(source->MakeOutlineDragData(QPoint(450, 420)));
    ASSERT_TRUE(data);
    EXPECT_EQ(ReadSharedDragBlock(), (KvDragBlock{400, 400, 600, 600, 50, 20, 2048})) << "peers find it shared";

    bool entered = false;
    ASSERT_TRUE(DragAndDrop(*target, *data, At(*target, 500, 400), &entered));
    EXPECT_TRUE(entered);
    const auto& pts = target->CurrentChar().m_arrPoints;
    ASSERT_EQ(pts.size(), 8u);
    // s = 1000 / 2048: the corner (400, 400) pastes at 195, the box 200 wide becomes 98;
    // the grab point (50, 20) × s = (24.4, 9.8) lands on the pointer (500, 400).
    const double s = 1000.0 / 2048;
    const int left = int(500 - 50 * s), bottom = int(400 - 20 * s);
    const int dx = int(left - 400 * s), dy = int(bottom - 400 * s);
    EXPECT_EQ(pts[4], Pt(195 + dx, 195 + dy, 0x0501));
    EXPECT_EQ(pts[6], Pt(293 + dx, 293 + dy, 0x0401));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(pts[size_t(i)].flags & kPointSelected) << "the drop is the only selection";
    ASSERT_EQ(target->ViewData().m_arrUndo.size(), 1u);
    EXPECT_EQ(target->ViewData().m_arrUndo[0].m_arrPoints, pts);
    EXPECT_TRUE(target->CurrentChar().m_bModified);
    EXPECT_EQ(source->CurrentChar().m_arrPoints.size(), 8u) << "a copy leaves the source as it was";
}

TEST_F(ViewDropTest, ADropWhoseBlocksCannotBeTrustedChangesNothing)
{
    auto view = MakeView(m_doc);
    auto& points = view->CurrentChar().m_arrPoints;
    points[0].flags |= kPointSelected;
    const std::vector<CGlyphPoint> before = points;
    const size_t undo = view->ViewData().m_arrUndo.size();
    const QByteArray outline = EncodeOutlineBlock(1800, 248, 2048,
                                                  {Pt(0, 0, 0x0501), Pt(99, 0, 0x0401), Pt(50, 80, 0x0601)});
    auto unchanged = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(points, before);
        EXPECT_EQ(view->ViewData().m_arrUndo.size(), undo);
        EXPECT_FALSE(view->CurrentChar().m_bModified);
        EXPECT_FALSE(m_doc.IsModified());
    };
    struct Case {
        const char* what;
        KvDragBlock block;
    };
    const Case bad[] = {
        {"units per em 0", {0, 0, 99, 80, 10, 10, 0}},
        {"units per em out of range", {0, 0, 99, 80, 10, 10, 65535}},
        {"inverted box", {99, 0, 0, 80, 10, 10, 2048}},
        {"box beyond the coordinate space", {0, 0, 99, 900000, 10, 10, 2048}},
    };
    for (const Case& c : bad) {
        std::unique_ptr<QMimeData> data(MakeOutlineMimeData(outline, c.block));
        bool entered = true;
        EXPECT_FALSE(DragAndDrop(*view, *data, At(*view, 300, 300), &entered)) << c.what;
        EXPECT_FALSE(entered) << c.what;
        unchanged(c.what);
    }
    // No copy of its own and junk in the shared block: refused the same way.
    QFile::remove(SharedDragBlockPath());
    {
        QFile shared(SharedDragBlockPath());
        ASSERT_TRUE(shared.open(QIODevice::WriteOnly));
        shared.write(QByteArray(26, '\xff'));
    }
    QMimeData peer;
    peer.setData(kOutlineMimeFormat, outline);
    EXPECT_FALSE(DragAndDrop(*view, peer, At(*view, 300, 300)));
    unchanged("junk in the shared block");

    // A good block with an outline that cannot be pasted: the existing selection does
    // not move and nothing is marked.
    std::unique_ptr<QMimeData> empty(
        MakeOutlineMimeData(EncodeOutlineBlock(1800, 248, 2048, {}), {0, 0, 99, 80, 10, 10, 2048}));
    EXPECT_FALSE(DragAndDrop(*view, *empty, At(*view, 300, 300)));
    unchanged("an outline block without points");

    // While a contour is being drawn nothing is taken.
    points.push_back(Pt(1200, 1200, 0x0101));
    std::unique_ptr<QMimeData> good(MakeOutlineMimeData(outline, {0, 0, 99, 80, 10, 10, 2048}));
    EXPECT_FALSE(DragAndDrop(*view, *good, At(*view, 300, 300)));
    EXPECT_EQ(points.size(), before.size() + 1);
    QFile::remove(SharedDragBlockPath());
}

} // namespace
