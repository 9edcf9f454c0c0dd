/*
 * Shows the current character's points as rows of number, X and Y, and lets the user select a
 * point or type a new coordinate. No copy of the points is kept: each use reaches them through the
 * host's outline view, and a filter on that view's paint events keeps the table in step.
 * KvPointTableLayout does the row and cell arithmetic, while one CTabEdit serves as the editor for
 * whichever cell is being changed. Before the table scrolls, selects or moves to another cell,
 * CommitEdit must take the typed text, because it writes to the row and column that BeginEdit
 * remembered. Painting goes through an image buffer.
 */
#include "editview/pointtable.h"

#include "document/chardata.h"
#include "editview/kanvelview.h"
#include "framework/canvas.h"
#include "framework/windowsfaces.h"
#include "platform/exceptions.h"
#include "platform/host.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <optional>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <numbers>

namespace {

// The table's texts: 9 points in a fixed-pitch Japanese face, at 96 dots per inch.
const QString kTableFontFamily = QStringLiteral("ＭＳ ゴシック");
// 9 points × 96 / 72 = 12 pixels.
constexpr int kTableFontPixels = 12;

// Red sits in the lowest byte of a colour value: 0x0000FF is red and 0xFF0000 is blue.
constexpr KvColorRef kGridGrey = 0xC0C0C0;
constexpr KvColorRef kTextRed = 0x0000FF;
constexpr KvColorRef kTextBlue = 0xFF0000;
constexpr KvColorRef kTextBlack = 0x000000;

// The refusal of a typed coordinate a point cannot hold (the range message of the
// program's numeric fields).
QString CoordinateRangeMessage()
{
    return QStringLiteral("%1 から %2 までの整数を入力してください。").arg(kCellMinimum).arg(kCellMaximum);
}

KvColorRef ToColorRef(const QColor& c)
{
    return KvRgb(c.red(), c.green(), c.blue());
}

}   // namespace

// --- Cell editor -----------------------------------------------------------------------

namespace {

// The cell editor hands its navigation keys over as virtual-key codes.
std::optional<KvCellKey> CellKeyOf(int virtualKey)
{
    // The Left (0x25) and Right (0x27) codes have no entry, so the handler that calls this ignores
    // them.
    switch (virtualKey) {
    case 0x09: return KvCellKey::Tab;
    case 0x0D: return KvCellKey::Enter;
    case 0x21: return KvCellKey::PageUp;
    case 0x22: return KvCellKey::PageDown;
    case 0x23: return KvCellKey::End;
    case 0x24: return KvCellKey::Home;
    case 0x26: return KvCellKey::Up;
    case 0x28: return KvCellKey::Down;
    default: return std::nullopt;
    }
}

}   // namespace

// --- Table -------------------------------------------------------------------------------

CGridView::CGridView(KvGridViewHost* host, QWidget* parent) : QAbstractScrollArea(parent), m_pHost(host)
{
    setObjectName(QStringLiteral("numericPointTable"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // Qt then leaves the background unerased, which holds only because paintEvent covers the whole
    // exposed rectangle from the buffer.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

    m_tableFont = WindowsFaceFont(kTableFontFamily);
    m_tableFont.setStyleHint(QFont::TypeWriter);
    m_tableFont.setFixedPitch(true);
    m_tableFont.setPixelSize(kTableFontPixels);

    // The editor is a child of the viewport, so cell rectangles from the layout can be used as its
    // geometry without conversion, and Qt deletes it with its parent.
    m_pEdit = new CTabEdit(viewport());
    m_pEdit->setObjectName(QStringLiteral("2"));   // the control id of the cell editor
    m_pEdit->setMaxLength(kCellTextLimit);
    m_pEdit->setAlignment(Qt::AlignRight);
    m_pEdit->hide();
    connect(m_pEdit, &CTabEdit::navigationKey, this, [this](int virtualKey) {
        const std::optional<KvCellKey> key = CellKeyOf(virtualKey);
        if (!key)
            return;
        // A commit started by a key can throw, and an exception must not unwind through Qt's
        // signal delivery, so it ends here as a message.
        try {
            OnTabEditKey(*key);
        } catch (const KvException& e) {
            ReportFailure(e.message());
        } catch (const std::exception& e) {
            ReportFailure(QString::fromLocal8Bit(e.what()));
        }
    });
    // The scroll bar is set when the table is first given a width (resizeEvent).
}

CGridView::~CGridView() = default;

// Moves the paint filter from the old view to the new one; null just stops following. Without the
// removal, paints of the former view would still pass through this filter.
void CGridView::FollowView(CKanvelView* view)
{
    if (m_pFollowed)
        m_pFollowed->viewport()->removeEventFilter(this);
    m_pFollowed = view;
    if (view)
        view->viewport()->installEventFilter(this);
}

// Asked of the host on every call rather than cached, so the table follows whichever view is
// current. It can be null, and callers have to test for that.
CKanvelView* CGridView::View() const
{
    return m_pHost ? m_pHost->GridOutlineView() : nullptr;
}

size_t CGridView::PointCount() const
{
    const CKanvelView* view = View();
    return view ? view->CurrentChar().m_arrPoints.size() : 0;
}

void CGridView::ReportFailure(const QString& text)
{
    CurrentHost().MessageBox(text, KvHost::Buttons::Ok, KvHost::Icon::Error);
}

// Last stop for exceptions thrown by handlers of the table itself, since Qt's event loop must not
// be unwound. After a failure the event is reported as handled, so it is not offered to anyone
// else.
bool CGridView::event(QEvent* event)
{
    try {
        return QAbstractScrollArea::event(event);
    } catch (const KvException& e) {
        ReportFailure(e.message());
    } catch (const std::exception& e) {
        ReportFailure(QString::fromLocal8Bit(e.what()));
    }
    return true;
}

// Paint, mouse, wheel and resize events of the viewport come through here and not through event(),
// so they need the same guard of their own.
bool CGridView::viewportEvent(QEvent* event)
{
    try {
        return QAbstractScrollArea::viewportEvent(event);
    } catch (const KvException& e) {
        ReportFailure(e.message());
    } catch (const std::exception& e) {
        ReportFailure(QString::fromLocal8Bit(e.what()));
    }
    return true;
}

bool CGridView::eventFilter(QObject* watched, QEvent* event)
{
    // Whatever repaints the edit view (an edit, a selection, another character) may
    // have changed what the table shows.
    if (m_pFollowed && watched == m_pFollowed->viewport() && event->type() == QEvent::Paint
        && m_pHost && m_pHost->IsGridShown()) {
        // The scroll range depends only on the number of points, so it is recomputed only when
        // that differs from the last count; a moved or selected point needs just the repaint. The
        // update goes to this table's viewport, not the watched one, so it cannot set off another
        // round of this filter.
        try {
            if (PointCount() != m_nShownCount)
                UpdateScrollBar();
            viewport()->update();
        } catch (const std::exception&) {
            // The view reports its own failures; the table simply keeps its picture.
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// --- Geometry and scrolling ----------------------------------------------------------

KvPointTableLayout& CGridView::TableLayout() const
{
    // Measured on first use and then kept. Callers get the layout only through this method, so no
    // geometry is worked out before the font's metrics are in it.
    if (!m_bFontMeasured) {
        const QFontMetrics metrics(m_tableFont);
        m_layout.SetFontMetrics(metrics.averageCharWidth(), metrics.height() + metrics.leading());
        // The cell editor too loads the font when it is given it.
        m_pEdit->setFont(m_tableFont);
        m_bFontMeasured = true;
    }
    return m_layout;
}

int CGridView::GetTableWidth() const
{
    return TableLayout().TableWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

void CGridView::UpdateScrollBar()
{
    // Brings number width, top row and scroll bar in line with the present point count. The top
    // row is clamped before the bar takes it as its value. With 100 points and 20 visible rows the
    // range is 0 to 80; with 12 points it is 0 to 0 and the bar is disabled.
    const size_t n = PointCount();
    KvPointTableLayout& layout = TableLayout();
    layout.UpdateNumberWidth(n);
    layout.ClampTopRow(n);
    const int visible = layout.VisibleRows();
    const int64_t maximum = std::max<int64_t>(int64_t(n) - visible, 0);
    QScrollBar* bar = verticalScrollBar();
    // Changing the range or value can call scrollContentsBy, which would take it for a user's
    // scroll and close the open cell editor through ScrollTable. The flag stops that.
    m_bSyncingScrollBar = true;
    bar->setRange(0, int(std::min<int64_t>(maximum, INT32_MAX)));
    bar->setPageStep(std::max(1, visible));
    bar->setSingleStep(1);
    bar->setValue(layout.TopRow());
    // All rows fit: the bar stays, disabled.
    bar->setEnabled(maximum > 0);
    m_bSyncingScrollBar = false;
    m_nShownCount = n;
    viewport()->update();
}

void CGridView::ScrollTable(KvPointTableLayout::Scroll how, int thumbPosition)
{
    if (!View() || PointCount() == 0)
        return;
    const int top = TableLayout().ScrolledTopRow(how, thumbPosition, PointCount());
    // The editor sits at a fixed place over one cell, so it is committed and hidden before the
    // rows move beneath it. It hides even when the value is refused, and the point then keeps its
    // old coordinate.
    CommitEdit(true);
    TableLayout().SetTopRow(top);
    m_bSyncingScrollBar = true;
    verticalScrollBar()->setValue(top);
    m_bSyncingScrollBar = false;
    viewport()->update();
}

void CGridView::scrollContentsBy(int, int)
{
    // Only movements made by the user pass this test; by then the bar already holds the new value,
    // which goes on as the thumb position.
    if (m_bSyncingScrollBar)
        return;
    ScrollTable(KvPointTableLayout::Scroll::Thumb, verticalScrollBar()->value());
}

void CGridView::EnsureRowVisible(int row)
{
    // The bar needs updating only when the layout reports a change; otherwise the open view of the
    // rows stays as it is.
    if (TableLayout().EnsureRowVisible(row))
        UpdateScrollBar();
}

void CGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A table shut to no width (as it starts) is laid out when it opens: opening
    // widens it, and that resize comes here.
    if (width() > 0) {
        // The height has to be in the layout before UpdateScrollBar asks it for the number of
        // visible rows.
        TableLayout().SetClientHeight(viewport()->height());
        UpdateScrollBar();
    }
    RebuildBackBuffer(viewport()->size());
    if (!m_pHost)
        return;
    // Dragging the splitter open or shut shows or hides the table.
    const int cx = width();
    if (!m_pHost->IsGridShown() && cx > 0 && isVisible())
        m_pHost->SetGridShownFlag(true);
    else if (m_pHost->IsGridShown() && cx == 0)
        m_pHost->SetGridShownFlag(false);
    // The pane never grows wider than the table: a wider column snaps back.
    if (m_pHost->IsGridShown() && cx > GetTableWidth()) {
        // Setting the pane width here would resize the table from inside its own resize event, so
        // it waits for the event loop. The conditions are tested again because the table may have
        // been hidden or narrowed by then, and passing this as context drops the call if the table
        // is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (m_pHost && m_pHost->IsGridShown() && width() > GetTableWidth())
                m_pHost->SetGridPaneWidth(GetTableWidth());
        });
    }
}

void CGridView::RebuildBackBuffer(QSize size)
{
    // An image with a zero side is null, which below means that memory ran out, so a table shut to
    // no width still gets a buffer of at least 1 × 1. An unchanged size returns early, which makes
    // the call from each paint cheap.
    const QSize wanted(std::max(1, size.width()), std::max(1, size.height()));
    if (m_buffer.size() == wanted)
        return;
    m_buffer = QImage(wanted, QImage::Format_RGB32);
    if (m_buffer.isNull())
        ReportFailure(QStringLiteral("ｼｽﾃﾑﾘｿｰｽが不足しています。\n他のｳｨﾝﾄﾞｳを閉じてから実行してください。"));
    else
        m_buffer.fill(Qt::white);
}

void CGridView::wheelEvent(QWheelEvent* event)
{
    // One row per wheel message, whatever its size.
    ScrollTable(event->angleDelta().y() < 0 ? KvPointTableLayout::Scroll::LineDown
                                            : KvPointTableLayout::Scroll::LineUp);
    event->accept();
}

void CGridView::keyPressEvent(QKeyEvent* event)
{
    using S = KvPointTableLayout::Scroll;
    // These keys arrive here while the table itself has the focus, and they scroll without
    // changing the selected point. In the cell editor the same keys go to OnTabEditKey and move
    // between cells.
    switch (event->key()) {
    case Qt::Key_PageUp: ScrollTable(S::PageUp); break;
    case Qt::Key_PageDown: ScrollTable(S::PageDown); break;
    case Qt::Key_End: ScrollTable(S::Bottom); break;
    case Qt::Key_Home: ScrollTable(S::Top); break;
    case Qt::Key_Up: ScrollTable(S::LineUp); break;
    case Qt::Key_Down: ScrollTable(S::LineDown); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

// --- Selecting and editing --------------------------------------------------------------

void CGridView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<int> row = TableLayout().RowAt(event->position().toPoint(), PointCount());
    if (!row)
        return;
    // Committing comes first because it writes to the row remembered by the editor, not the one
    // just clicked. The focus then goes to the table, so the scroll keys work.
    CommitEdit(true);
    SelectPointForRow(*row);
    viewport()->update();
    setFocus();
}

void CGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<KvCellTarget> cell = TableLayout().CellAt(event->position().toPoint(), PointCount());
    if (!cell)
        return;
    // A refused value leaves the editor open on its cell; going on would replace the rejected text
    // with the clicked cell's number.
    if (!CommitEdit(false))
        return;
    BeginEdit(cell->row, cell->xColumn);
    SelectPointForRow(cell->row);
    viewport()->update();
}

// Makes the row's point the only selected one. A row outside the array, such as -1, just clears
// the selection. Flags are changed directly in the view's data, and no undo step is taken.
void CGridView::SelectPointForRow(int row)
{
    CKanvelView* view = View();
    if (!view)
        return;
    CViewData& data = view->ViewData();
    std::vector<CGlyphPoint>& points = data.m_charData.m_arrPoints;
    for (CGlyphPoint& p : points) {
        if (p.flags & kPointSelected) {
            p.flags &= uint16_t(~kPointSelected);
            // Just the markers whose state changes are redrawn, at the position of each point.
            view->InvalidatePointMarker(p.x, p.y);
        }
    }
    if (row >= 0 && size_t(row) < points.size()) {
        points[size_t(row)].flags |= kPointSelected;
        view->InvalidatePointMarker(points[size_t(row)].x, points[size_t(row)].y);
    }
    // The selection box described the former selection, so it is dropped, and the whole view is
    // repainted to remove it.
    if (data.m_bSelBoxValid) {
        data.m_bSelBoxValid = 0;
        view->viewport()->update();
    }
}

void CGridView::BeginEdit(int row, bool xColumn)
{
    CKanvelView* view = View();
    if (!view || row < 0 || size_t(row) >= PointCount())
        return;
    m_nEditedRow = row;
    m_bEditedColumnX = xColumn;
    // Remembered with the row and column so that CommitEdit can tell whether the text still
    // belongs to the character on show.
    m_nEditedViewIndex = view->ViewDataIndex();
    const CGlyphPoint& p = view->CurrentChar().m_arrPoints[size_t(row)];
    m_pEdit->setGeometry(TableLayout().CellEditRect(row, xColumn));
    m_pEdit->setText(QString::number(xColumn ? p.x : p.y));
    m_pEdit->show();
    m_pEdit->raise();
    m_pEdit->setFocus();
    m_pEdit->selectAll();
    m_bEditing = true;
}

void CGridView::HideEdit()
{
    // The text must be cleared, not only hidden: CommitEdit goes by whether the text is empty and
    // not by m_bEditing, so a leftover number would be written again at the next click or scroll.
    m_pEdit->clear();
    m_pEdit->hide();
    m_bEditing = false;
}

// Delivers a Delete press and release straight to the cell editor, whatever has the focus.
// sendEvent finishes before it returns and takes no ownership, so both events can live on the
// stack.
void CGridView::SimulateDeleteKey()
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(m_pEdit, &press);
    QApplication::sendEvent(m_pEdit, &release);
}

// Writes the typed number into the remembered cell. False means only that the number was out of
// range; empty text, text that gives no value and text for another character are dropped and still
// return true, so callers carry on. With hide set the editor closes in every case.
bool CGridView::CommitEdit(bool hide)
{
    bool accepted = true;
    const QString text = m_pEdit->text();
    CKanvelView* view = View();
    // A cell typed for another character (the view has switched since) is dropped
    // rather than written into the character shown now.
    if (!text.isEmpty() && view && view->ViewDataIndex() == m_nEditedViewIndex && m_nEditedRow >= 0
        && size_t(m_nEditedRow) < PointCount()) {
        const KvCellValue typed = ParseCellText(text);
        if (typed.kind == KvCellValue::Kind::OutOfRange) {
            // A coordinate is 16 bits: a larger number is refused, never wrapped to
            // the opposite side of the glyph. The point keeps its value.
            accepted = false;
            CurrentHost().MessageBox(CoordinateRangeMessage(), KvHost::Buttons::Ok, KvHost::Icon::Warning);
            if (!hide && m_bEditing) {
                // The message box took the focus, so it is given back with the text selected,
                // ready to be typed over. When the editor is about to close there is no point in
                // this.
                m_pEdit->setFocus();
                m_pEdit->selectAll();
            }
        } else if (typed.kind == KvCellValue::Kind::Value) {
            CViewData& data = view->ViewData();
            CCharData& c = data.m_charData;
            CGlyphPoint& p = c.m_arrPoints[size_t(m_nEditedRow)];
            int16_t& coordinate = m_bEditedColumnX ? p.x : p.y;
            // Typing the number already there changes nothing, so it neither marks the character
            // modified nor adds an undo step.
            if (coordinate != typed.value) {
                coordinate = typed.value;
                data.m_arrDragPoints.clear();
                data.m_arrPreDragPoints.clear();
                c.m_bModified = 1;   // the document counts as modified through it
                // Taken after the coordinate is written, so the snapshot holds the new value.
                view->PushUndoSnapshot(c);
                UpdateScrollBar();
                view->viewport()->update();
            }
        }
    }
    if (hide)
        HideEdit();
    return accepted;
}

// Commits the cell, then moves the editor as the key asks. A refused value keeps it where it is.
// The count read beforehand stays valid, as a commit changes a coordinate and not the number of
// points.
void CGridView::OnTabEditKey(KvCellKey key)
{
    const size_t n = PointCount();
    if (!CommitEdit(false))
        return;
    const std::optional<KvCellTarget> target = TableLayout().NavigationTarget(key, m_nEditedRow, m_bEditedColumnX, n);
    if (!target)
        return;   // the first or last row: the editor stays
    // Tab moves the editor alone: the table does not scroll and the selected point stays the same,
    // unlike with the other keys.
    if (key == KvCellKey::Tab) {
        BeginEdit(target->row, target->xColumn);
        return;
    }
    // Scrolling has to come before BeginEdit, which places the editor by the row's position on
    // screen; the other way round it would sit over the wrong row.
    EnsureRowVisible(target->row);
    BeginEdit(target->row, target->xColumn);
    SelectPointForRow(target->row);
    viewport()->update();
}

// --- Drawing --------------------------------------------------------------------------

void CGridView::paintEvent(QPaintEvent* event)
{
    const QRect box = event->rect();
    // The buffer is checked here as well, so a paint never depends on a resize event having come
    // first. All of it is redrawn, but just the exposed rectangle is copied to the screen.
    RebuildBackBuffer(viewport()->size());
    if (m_buffer.isNull())
        return;
    {
        // The inner block ends the canvas's life before the painter reads the buffer. Rows are
        // counted downwards from the header, hence y down. With no view or a hidden table the
        // picture stays white.
        KvCanvas canvas(m_buffer);
        canvas.SetYUp(false);
        canvas.FillRect(0, 0, m_buffer.width(), m_buffer.height(), kWhiteBrush);
        if (m_pHost && m_pHost->IsGridShown() && View())
            OnDraw(canvas);
    }
    QPainter painter(viewport());
    painter.drawImage(box.topLeft(), m_buffer, box);
}

void CGridView::OnDraw(KvCanvas& canvas)
{
    // The number column widens with the point count, so its width is settled once here and both
    // drawing steps use the same column positions.
    TableLayout().UpdateNumberWidth(PointCount());
    const QFont oldFont = canvas.SelectFont(m_tableFont);
    DrawHeader(canvas);
    DrawRows(canvas);
    canvas.SelectFont(oldFont);
}

void CGridView::DrawHeader(KvCanvas& canvas)
{
    const KvPointTableLayout& layout = TableLayout();
    const int rh = layout.RowHeight();
    const int nw = layout.NumberWidth(), xw = layout.XWidth(), yw = layout.YWidth();
    const int cw = viewport()->width(), ch = viewport()->height();
    // In a pane narrower than the columns, the header and the horizontal lines stop at the
    // viewport's edge.
    const int w = std::min(cw, layout.ColumnsWidth());
    const KvPen grey{KvPenStyle::Solid, 1, kGridGrey};

    const KvPen oldPen = canvas.SelectPen(grey);
    const KvBrush oldBrush = canvas.SelectBrush({KvBrushStyle::Solid, ToColorRef(palette().color(QPalette::Button))});
    canvas.Rectangle(0, 0, w, rh);
    canvas.Rectangle(0, rh, nw, ch);

    // The raised look of the header and the number column: a dark line and a light
    // one below it (or to its right).
    const int edges[3] = {nw, nw + xw, nw + xw + yw};
    // Called with shift 0 in black and shift 1 in white. With a row height of 14 the black lines
    // lie at y 14, 28 and so on, the white ones at 15, 29. The edges ascend, so the first one at
    // or past w ends the loop.
    auto raisedLines = [&](int shift) {
        for (int k = 1; k * rh < ch; ++k) {
            canvas.MoveTo(0, k * rh + shift);
            canvas.LineTo(nw, k * rh + shift);
        }
        for (int e : edges) {
            if (e >= w)
                break;
            canvas.MoveTo(e + shift, 0);
            canvas.LineTo(e + shift, rh);
        }
    };
    canvas.SelectPen(kBlackPen);
    raisedLines(0);
    canvas.SelectPen(kWhitePen);
    raisedLines(1);
    // The two long borders come after the white pass so that they lie on top of it.
    canvas.SelectPen(kBlackPen);
    canvas.MoveTo(0, rh);
    canvas.LineTo(w, rh);
    canvas.MoveTo(nw, 0);
    canvas.LineTo(nw, ch);

    // The grid of the value cells.
    canvas.SelectPen(grey);
    // Starts at 2 because the line at one row height is the header's black border, which grey
    // would paint over.
    for (int k = 2; k * rh < ch; ++k) {
        canvas.MoveTo(nw, k * rh);
        canvas.LineTo(w, k * rh);
    }
    for (int e : {nw + xw, nw + xw + yw}) {
        canvas.MoveTo(e, rh);
        canvas.LineTo(e, ch);
    }

    const KvBkMode oldMode = canvas.SetBkMode(KvBkMode::Transparent);
    const KvColorRef oldText = canvas.SetTextColor(ToColorRef(palette().color(QPalette::ButtonText)));
    const uint32_t oldAlign = canvas.SetTextAlign(kTextAlignCenter | kTextAlignTop);
    // Each title is centred on its column: with widths 30, 50 and 50, X is centred at 55 and Y at
    // 105.
    canvas.TextOut(nw + xw / 2, 2, QStringLiteral("X"));
    canvas.TextOut(nw + xw + yw / 2, 2, QStringLiteral("Y"));
    canvas.SetTextAlign(kTextAlignRight | kTextAlignTop);
    const int64_t n = int64_t(PointCount());
    // Row 0 on screen is the header, so r starts at 1 and stands for point TopRow + r - 1. With a
    // top row of 10 the first line is index 10 and shows 11, as the numbers count from 1.
    for (int r = 1;; ++r) {
        const int y = r * rh + 2;
        const int64_t index = int64_t(TableLayout().TopRow()) + r - 1;
        if (y >= ch || index >= n)
            break;
        canvas.TextOut(nw - 1, y, QString::number(index + 1));
    }
    canvas.SetTextAlign(oldAlign);
    canvas.SetTextColor(oldText);
    canvas.SetBkMode(oldMode);
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
}

void CGridView::DrawRows(KvCanvas& canvas)
{
    const CKanvelView* view = View();
    if (!view)
        return;
    const std::vector<CGlyphPoint>& points = view->CurrentChar().m_arrPoints;
    const KvPointTableLayout& layout = TableLayout();
    const int rh = layout.RowHeight();
    const int nw = layout.NumberWidth(), xw = layout.XWidth(), yw = layout.YWidth();
    const int acw = layout.AverageCharWidth();
    const int ch = viewport()->height();

    const KvBkMode oldMode = canvas.SetBkMode(KvBkMode::Transparent);
    const KvColorRef oldText = canvas.SetTextColor(kTextBlack);
    const uint32_t oldAlign = canvas.SetTextAlign(kTextAlignRight | kTextAlignTop);
    // Saved before the loop, because each row may select its own pen and brush.
    const KvPen oldPen = canvas.CurrentPen();
    const KvBrush oldBrush = canvas.CurrentBrush();
    for (int r = 1;; ++r) {
        const int y = 2 + r * rh;
        // The same y and index as in DrawHeader, which keeps every number beside its own
        // coordinates; a change to one loop must be made in the other.
        const size_t index = size_t(layout.TopRow()) + size_t(r) - 1;
        if (y >= ch || index >= points.size())
            break;
        const CGlyphPoint& p = points[index];
        canvas.TextOut(nw + xw - 1, y, QString::number(p.x));
        canvas.TextOut(nw + xw + yw - 2, y, QString::number(p.y));

        const bool selected = (p.flags & kPointSelected) != 0;
        if (p.IsContourStart()) {
            // A downward arrow with a longer shaft marks where a contour begins.
            const KvColorRef colour = selected ? kTextRed : kTextBlack;
            // With y 16, row height 14 and character width 6: x is 5, the arrow runs from 21 to
            // 26, and the added shaft reaches up to 17. Black or red tells whether the point is
            // selected.
            const int x = 2 + acw / 2;
            const int y1 = y + rh / 2 - acw / 2 + 2 - 1;
            const int y2 = y + rh / 2 + acw / 2 + 1 - 1;
            DrawArrow(canvas, x, y1, x, y2, 5, std::numbers::pi / 4, colour);
            canvas.SelectPen({KvPenStyle::Solid, 1, colour});
            canvas.MoveTo(x, y1);
            canvas.LineTo(x, y1 - 4);
        } else {
            // Other points get a square, red on the curve and blue off it, filled when selected.
            // With the same numbers its side is 7 and it spans y 18 to 25.
            const int s = acw + 1;
            const KvColorRef colour = p.IsOnCurve() ? kTextRed : kTextBlue;
            canvas.SelectPen({KvPenStyle::Solid, 1, colour});
            canvas.SelectBrush(selected ? KvBrush{KvBrushStyle::Solid, colour} : kHollowBrush);
            const int top = y + rh / 2 - s / 2 - 2;
            canvas.Rectangle(2, top, 2 + s, top + s);
        }
    }
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
    canvas.SetTextAlign(oldAlign);
    canvas.SetTextColor(oldText);
    canvas.SetBkMode(oldMode);
}
