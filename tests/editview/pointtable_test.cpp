// The numeric point table: its plain rules (typed numbers, column widths, navigation,
// scrolling, hit tests), and the table beside a real edit view in an outline child
// frame on the offscreen platform: a typed coordinate moves the point in the view as
// one undo step, out-of-range numbers are refused, rows and the view's selection
// follow each other, and scrolling commits the cell being edited.

#include "editview/pointtable.h"

#include "commands/doccommands.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "framework/commandids.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"

#include "fakehost.h"
#include "ipafonts.h"
#include "testenv.h"
#include "require.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

// --- Plain rules ------------------------------------------------------------------------------

TEST(PointTableLayout, TypedTextIsReadAsACoordinateOrRefused)
{
    using K = KvCellValue::Kind;
    struct Case {
        const char* text;
        K kind;
        int value;
    };
    const Case cases[] = {
        {"", K::Empty, 0},          {"123", K::Value, 123},         {"+45", K::Value, 45},
        {"-9999", K::Value, -9999}, {"  7", K::Value, 7},           {"12-3", K::Value, 12},
        {"-", K::Value, 0},         {"32767", K::Value, 32767},     {"-32768", K::Value, -32768},
        {"32768", K::OutOfRange, 0}, {"40000", K::OutOfRange, 0},   {"99999", K::OutOfRange, 0},
        {"-40000", K::OutOfRange, 0}, {"99999999999999999999", K::OutOfRange, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const KvCellValue v = ParseCellText(QString::fromLatin1(c.text));
        EXPECT_EQ(v.kind, c.kind);
        if (c.kind == K::Value) {
            EXPECT_EQ(v.value, c.value);
        }
    }
}

TEST(PointTableLayout, ColumnsRowsAndScrolling)
{
    EXPECT_EQ(KvPointTableLayout::NumberColumnChars(0), 5);
    EXPECT_EQ(KvPointTableLayout::NumberColumnChars(999), 5);
    EXPECT_EQ(KvPointTableLayout::NumberColumnChars(1000), 6);
    EXPECT_EQ(KvPointTableLayout::NumberColumnChars(9999), 6);
    EXPECT_EQ(KvPointTableLayout::NumberColumnChars(10000), 7);

    KvPointTableLayout t;
    t.SetFontMetrics(6, 13);   // rows of 15 pixels, columns 30 + 36 + 36
    EXPECT_EQ(t.RowHeight(), 15);
    EXPECT_EQ(t.ColumnsWidth(), 102);
    EXPECT_EQ(t.TableWidth(14), 118);
    t.SetClientHeight(15 * 11 + 7);   // the header and ten whole rows
    EXPECT_EQ(t.VisibleRows(), 10);

    // The top row: no points keep it at 0; fewer points than rows at 0; otherwise the
    // last rows fill the table.
    t.SetTopRow(50);
    t.ClampTopRow(0);
    EXPECT_EQ(t.TopRow(), 0);
    t.SetTopRow(50);
    t.ClampTopRow(30);
    EXPECT_EQ(t.TopRow(), 20);
    using S = KvPointTableLayout::Scroll;
    EXPECT_EQ(t.ScrolledTopRow(S::PageDown, 0, 30), 20);
    EXPECT_EQ(t.ScrolledTopRow(S::PageUp, 0, 30), 10);
    EXPECT_EQ(t.ScrolledTopRow(S::Top, 0, 30), 0);
    EXPECT_EQ(t.ScrolledTopRow(S::Thumb, 99, 30), 20);
    EXPECT_EQ(t.ScrolledTopRow(S::Bottom, 0, 5), 0);

    // Scrolling the least that shows a row.
    t.SetTopRow(10);
    EXPECT_FALSE(t.EnsureRowVisible(15));
    EXPECT_TRUE(t.EnsureRowVisible(25));
    EXPECT_EQ(t.TopRow(), 16);
    EXPECT_TRUE(t.EnsureRowVisible(3));
    EXPECT_EQ(t.TopRow(), 3);

    // Hit tests: the header and below the last row are nothing.
    t.SetTopRow(3);
    EXPECT_FALSE(t.RowAt({10, 5}, 30));
    EXPECT_EQ(t.RowAt({10, 15}, 30), 3);
    EXPECT_EQ(t.RowAt({101, 15 * 2 + 1}, 30), 4);
    EXPECT_FALSE(t.RowAt({102, 20}, 30));
    EXPECT_FALSE(t.RowAt({10, 15 * 3}, 4));   // row 3 would show point 5 of 4
    const auto x = t.CellAt({40, 20}, 30), y = t.CellAt({80, 20}, 30);
    ASSERT_TRUE(x && y);
    EXPECT_TRUE(x->xColumn);
    EXPECT_FALSE(y->xColumn);
    EXPECT_FALSE(t.CellAt({10, 20}, 30));   // the number column
    EXPECT_EQ(t.CellEditRect(4, false), QRect(66, 31, 36, 15));
}

TEST(PointTableLayout, NavigationKeysMoveTheEditorWithinThePoints)
{
    KvPointTableLayout t;
    t.SetFontMetrics(6, 13);
    t.SetClientHeight(15 * 6);   // five rows
    struct Case {
        KvCellKey key;
        int row;
        bool x;
        std::optional<int> toRow;
        bool toX;
    };
    const Case cases[] = {
        {KvCellKey::Tab, 4, false, 4, true},  {KvCellKey::Tab, 4, true, 4, false},
        {KvCellKey::Enter, 4, true, 5, true}, {KvCellKey::Down, 4, false, 5, false},
        {KvCellKey::Up, 0, true, {}, true},    {KvCellKey::Enter, 9, true, {}, true},   // first and last rows
        {KvCellKey::PageDown, 7, true, 9, true}, {KvCellKey::PageUp, 7, true, 2, true},
        {KvCellKey::Home, 7, false, 0, false}, {KvCellKey::End, 2, true, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.key) << " at " << c.row);
        const auto to = t.NavigationTarget(c.key, c.row, c.x, 10);
        ASSERT_EQ(to.has_value(), c.toRow.has_value());
        if (to) {
            EXPECT_EQ(to->row, *c.toRow);
            EXPECT_EQ(to->xColumn, c.toX);
        }
    }
}

// --- The table in a child frame ----------------------------------------------------------------

namespace {

using ipafonts::kIpaexGothic;

class PointTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
        ASSERT_TRUE(m_document.OnOpenDocument(kIpaexGothic));
        m_area.resize(900, 650);
        m_area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_area));
        CChildFrame::SharedPlacement() = {1, 860, 600};
        m_frame = CChildFrame::Create(&m_area, m_document, 0);
        m_view = m_frame->GetActiveOutlineView();
        // A square and a triangle, in the middle of the em.
        SetPoints({{200, 200, 0x101}, {700, 200, 0x001}, {700, 700, 0x001}, {200, 700, 0x201},
                   {350, 300, 0x101}, {450, 450, 0x000}, {550, 300, 0x201}});
        QApplication::processEvents();
        ASSERT_FALSE(m_frame->IsGridShown());   // a new frame opens with the table closed
        m_frame->OnCommand(kvcmd::kViewPointTable);
        m_grid = m_frame->GetGridView();
        QApplication::processEvents();
        ASSERT_TRUE(m_frame->IsGridShown());
    }

    void SetPoints(std::vector<CGlyphPoint> points)
    {
        m_view->CurrentChar().m_arrPoints = std::move(points);
        m_document.Doc().ResetViewUndo(0);
        m_view->viewport()->update();
        QApplication::processEvents();
    }
    std::vector<CGlyphPoint>& Points() { return m_view->CurrentChar().m_arrPoints; }
    size_t UndoDepth() { return m_view->ViewData().m_arrUndo.size(); }
    QPoint CellCentre(int row, bool x) { return m_grid->Layout().CellEditRect(row, x).center(); }
    void DoubleClickCell(int row, bool x)
    {
        QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, CellCentre(row, x));
    }
    void Type(const char* text, Qt::Key key)
    {
        QTest::keyClicks(m_grid->CellEdit(), QString::fromLatin1(text));
        QTest::keyClick(m_grid->CellEdit(), key);
    }
    // Whether the view shows an on-curve marker at the point: the marker's left edge
    // passes through (d.x - 3, d.y).
    bool ViewShowsMarkerAt(int x, int y)
    {
        m_view->RenderPicture();
        const QPoint d = m_view->Mapping().FontToDevice(x, y);
        return (m_view->PictureBuffer().pixel(d.x() - 3, d.y()) & 0xFFFFFF) == 0xFF0000;
    }
    int SelectedCount()
    {
        return int(std::count_if(Points().begin(), Points().end(),
                                 [](const CGlyphPoint& p) { return p.flags & kPointSelected; }));
    }

    FakeHost m_host;
    KvFontDocument m_document;
    QMdiArea m_area;
    CChildFrame* m_frame = nullptr;
    CKanvelView* m_view = nullptr;
    CGridView* m_grid = nullptr;
};

}   // namespace

TEST_F(PointTableTest, ATypedCoordinateMovesThePointInTheViewAsOneUndoStep)
{
    EXPECT_EQ(m_grid->width(), m_grid->GetTableWidth());
    ASSERT_TRUE(ViewShowsMarkerAt(700, 200));
    const size_t depth = UndoDepth();

    DoubleClickCell(1, true);
    ASSERT_TRUE(m_grid->IsEditing());
    EXPECT_EQ(m_grid->CellEdit()->text(), QStringLiteral("700"));
    EXPECT_EQ(SelectedCount(), 1);
    EXPECT_TRUE(Points()[1].flags & kPointSelected);

    Type("300", Qt::Key_Return);
    EXPECT_EQ(Points()[1].x, 300);
    EXPECT_EQ(Points()[1].y, 200);
    EXPECT_EQ(UndoDepth(), depth + 1);
    EXPECT_TRUE(m_document.Doc().IsModified());
    EXPECT_TRUE(ViewShowsMarkerAt(300, 200));
    EXPECT_FALSE(ViewShowsMarkerAt(700, 200));
    // Enter took the editor to the next row, whose point is now the selected one.
    EXPECT_EQ(m_grid->EditedRow(), 2);
    EXPECT_TRUE(Points()[2].flags & kPointSelected);
    EXPECT_EQ(SelectedCount(), 1);

    // An unchanged value is no edit.
    QTest::keyClick(m_grid->CellEdit(), Qt::Key_Return);
    EXPECT_EQ(UndoDepth(), depth + 1);

    // Undo and redo of the document's commands walk the table's edit.
    std::unique_ptr<KvActiveEdit> edit = EditOfView(*m_frame->GetActiveOutlineView());
    OnEditUndo(*edit);
    EXPECT_EQ(Points()[1].x, 700);
    EXPECT_TRUE(ViewShowsMarkerAt(700, 200));
    OnEditRedo(*edit);
    EXPECT_EQ(Points()[1].x, 300);
}

TEST_F(PointTableTest, ANumberOutsideTheCoordinateRangeIsRefusedNotWrapped)
{
    const size_t depth = UndoDepth();
    DoubleClickCell(3, true);
    Type("40000", Qt::Key_Return);
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_TRUE(m_host.m_messages[0].text.contains(QStringLiteral("-32768 から 32767 までの整数")));
    EXPECT_EQ(Points()[3].x, 200);
    EXPECT_EQ(UndoDepth(), depth);
    // The editor stays on the refused cell for a correction.
    EXPECT_TRUE(m_grid->IsEditing());
    EXPECT_EQ(m_grid->EditedRow(), 3);

    m_grid->CellEdit()->selectAll();
    Type("-1200", Qt::Key_Return);
    EXPECT_EQ(Points()[3].x, -1200);
    EXPECT_EQ(UndoDepth(), depth + 1);
}

TEST_F(PointTableTest, TabEnterAndEmptyCellsFollowTheirRules)
{
    const size_t depth = UndoDepth();
    // Tab in the Y cell commits and moves to the X cell of the same row.
    DoubleClickCell(0, false);
    Type("250", Qt::Key_Tab);
    EXPECT_EQ(Points()[0].y, 250);
    EXPECT_EQ(m_grid->EditedRow(), 0);
    EXPECT_TRUE(m_grid->IsEditingXColumn());
    EXPECT_TRUE(m_grid->CellEdit()->hasFocus());

    // An emptied cell stores nothing; Enter still moves on.
    m_grid->CellEdit()->clear();
    QTest::keyClick(m_grid->CellEdit(), Qt::Key_Return);
    EXPECT_EQ(Points()[0].x, 200);
    EXPECT_EQ(m_grid->EditedRow(), 1);

    // Enter on the last row commits and stays there.
    QTest::keyClick(m_grid->CellEdit(), Qt::Key_End);
    EXPECT_EQ(m_grid->EditedRow(), 6);
    m_grid->CellEdit()->selectAll();
    Type("600", Qt::Key_Return);
    EXPECT_EQ(Points()[6].x, 600);
    EXPECT_EQ(m_grid->EditedRow(), 6);
    EXPECT_EQ(UndoDepth(), depth + 2);

    // Letters never reach the cell.
    m_grid->CellEdit()->clear();
    QTest::keyClicks(m_grid->CellEdit(), QStringLiteral("1a2"));
    EXPECT_EQ(m_grid->CellEdit()->text(), QStringLiteral("12"));
}

TEST_F(PointTableTest, RowsAndTheViewSelectionFollowEachOther)
{
    // Everything selected with a valid box: a click on a row leaves exactly its point.
    for (CGlyphPoint& p : Points())
        p.flags |= kPointSelected;
    m_view->Selection().UpdateSelectionBox(true);
    ASSERT_EQ(m_view->ViewData().m_bSelBoxValid, 1);
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, CellCentre(4, true));
    EXPECT_EQ(SelectedCount(), 1);
    EXPECT_TRUE(Points()[4].flags & kPointSelected);
    EXPECT_EQ(m_view->ViewData().m_bSelBoxValid, 0);
    // Clicks in the header or below the last row change nothing.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, QPoint(20, 3));
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, CellCentre(9, true));
    EXPECT_EQ(SelectedCount(), 1);

    // A selection made in the view shows in the table: the square of an on-curve
    // point is filled when it is selected.
    auto markerFilled = [&](int row) {
        m_grid->viewport()->repaint();
        const KvPointTableLayout& t = m_grid->Layout();
        const int y = 2 + (row - t.TopRow() + 1) * t.RowHeight();
        const int s = t.AverageCharWidth() + 1;
        const int top = y + t.RowHeight() / 2 - s / 2 - 2;
        return (m_grid->BackBuffer().pixel(2 + s / 2, top + s / 2) & 0xFFFFFF) == 0xFF0000;
    };
    EXPECT_FALSE(markerFilled(2));
    Points()[2].flags |= kPointSelected;
    m_view->viewport()->update();
    QApplication::processEvents();
    EXPECT_TRUE(markerFilled(2));

    // Points deleted elsewhere leave the table's range in step.
    std::unique_ptr<KvActiveEdit> edit = EditOfView(*m_frame->GetActiveOutlineView());
    OnEditSelectAll(*edit);
    OnEditDelContour(*edit);
    QApplication::processEvents();
    EXPECT_TRUE(Points().empty());
    EXPECT_EQ(m_grid->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(m_grid->verticalScrollBar()->isEnabled());
    // With no points, clicks and double clicks do nothing.
    DoubleClickCell(0, true);
    EXPECT_FALSE(m_grid->IsEditing());
}

TEST_F(PointTableTest, ScrollingWhileEditingCommitsAndClosesTheCell)
{
    // Enough points to scroll.
    std::vector<CGlyphPoint> many;
    for (int i = 0; i < 200; ++i)
        many.emplace_back(int16_t(100 + i * 3), int16_t(i % 2 ? 300 : 100),
                          uint16_t(kPointOnCurve | (i == 0 ? kPointContourStart : 0) | (i == 199 ? kPointContourEnd : 0)));
    SetPoints(many);
    QScrollBar* bar = m_grid->verticalScrollBar();
    ASSERT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->maximum(), 200 - m_grid->Layout().VisibleRows());

    DoubleClickCell(1, true);
    m_grid->CellEdit()->setText(QStringLiteral("55"));
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Points()[1].x, 55);
    EXPECT_FALSE(m_grid->IsEditing());
    EXPECT_EQ(m_grid->TopRow(), m_grid->Layout().VisibleRows());

    // The wheel scrolls one row per message.
    const int top = m_grid->TopRow();
    QWheelEvent wheel(QPointF(20, 40), m_grid->viewport()->mapToGlobal(QPointF(20, 40)), {}, QPoint(0, -120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_grid->viewport(), &wheel);
    EXPECT_EQ(m_grid->TopRow(), top + 1);
}

TEST_F(PointTableTest, HidingTheTableCommitsTheCellAndAWiderColumnSnapsBack)
{
    DoubleClickCell(2, false);
    m_grid->CellEdit()->setText(QStringLiteral("-10"));
    m_frame->OnCommand(kvcmd::kViewPointTable);
    EXPECT_FALSE(m_frame->IsGridShown());
    EXPECT_EQ(Points()[2].y, -10);
    EXPECT_FALSE(m_grid->IsEditing());

    m_frame->OnCommand(kvcmd::kViewPointTable);
    QApplication::processEvents();
    auto* splitter = qobject_cast<QSplitter*>(m_grid->parentWidget());
    ASSERT_NE(splitter, nullptr);
    const int total = splitter->sizes()[0] + splitter->sizes()[1];
    splitter->setSizes({m_grid->GetTableWidth() + 150, total - m_grid->GetTableWidth() - 150});
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(m_grid->width(), m_grid->GetTableWidth());
}

TEST_F(PointTableTest, ACellTypedForAnotherCharacterIsNotWrittenIntoTheNextOne)
{
    DoubleClickCell(1, true);
    m_grid->CellEdit()->setText(QStringLiteral("123"));
    // Another editing state shown in the same frame without a commit on the way.
    m_document.Doc().m_arrViewData.push_back(m_document.Doc().m_arrViewData[0]);
    m_view->SetViewDataIndex(1);
    const std::vector<CGlyphPoint> other = Points();
    m_grid->CommitEdit(true);
    EXPECT_EQ(Points(), other);
    EXPECT_EQ(m_document.Doc().m_arrViewData[0].m_charData.m_arrPoints[1].x, 700);
}
