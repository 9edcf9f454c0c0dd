#pragma once
// CGridView: the numeric point table beside the edit view. It lists the points of the
// character shown in the frame's edit view as three columns (point number, X, Y),
// marks contour starts, on-curve and off-curve points and the selection, and lets the
// user type coordinates into an in-place cell editor.
//
// The table owns no outline: it reads and writes the current character of the edit
// view its frame names, so it always shows what the view shows. A click on a row
// selects that point in the view; a change of the view (an edit, a selection, another
// character) repaints the table. A committed cell is one undoable edit.
//
// The geometry, the hit tests, the navigation and the reading of typed numbers are
// the plain KvPointTableLayout (pointtablelayout.h); the widget paints and forwards.

#include "editview/pointtablelayout.h"
#include "framework/numericedit.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPointer>

#include <cstddef>
#include <cstdint>

class CKanvelView;

// What the table needs of the frame around it.
class KvGridViewHost {
public:
    virtual ~KvGridViewHost() = default;
    // The edit view whose character the table shows; null when there is none.
    virtual CKanvelView* GridOutlineView() const = 0;
    // The frame's table-shown flag (the table's column is open).
    virtual bool IsGridShown() const = 0;
    virtual void SetGridShownFlag(bool shown) = 0;
    // Sets the width of the table's column of the frame's splitter.
    virtual void SetGridPaneWidth(int width) = 0;
};

class CGridView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CGridView(KvGridViewHost* host, QWidget* parent = nullptr);
    ~CGridView() override;

    // The frame (null: the table shows nothing; a frame going away detaches itself).
    void SetHost(KvGridViewHost* host) { m_pHost = host; }
    // Repaints the table whenever the view repaints, so that edits, selections and
    // character switches made anywhere show in the table.
    void FollowView(CKanvelView* view);

    // --- Operations the frame and the commands call ---
    // Stores the cell editor's value into its point (one undoable edit when it
    // changes the coordinate); with hide the editor is also closed. False when the
    // typed number was refused (out of the coordinate range): the point keeps its
    // value and, without hide, the editor stays on its cell.
    bool CommitEdit(bool hide);
    // Recomputes the scroll range from the point count and repaints.
    void UpdateScrollBar();
    // The width the frame gives the table's column.
    int GetTableWidth() const;
    // Hands a Delete key to the cell editor (Delete and Cut act on the text being
    // edited while it is open).
    void SimulateDeleteKey();
    // Opens the cell editor on a point's X (xColumn) or Y cell; callers make the row
    // visible first.
    void BeginEdit(int row, bool xColumn);
    // Scrolls the least that shows the row.
    void EnsureRowVisible(int row);
    void HideEdit();
    // Makes the row's point the only selected point of the edit view.
    void SelectPointForRow(int row);

    bool IsEditing() const { return m_bEditing; }
    int EditedRow() const { return m_nEditedRow; }
    bool IsEditingXColumn() const { return m_bEditedColumnX; }
    CTabEdit* CellEdit() const { return m_pEdit; }
    const KvPointTableLayout& Layout() const { return TableLayout(); }
    int TopRow() const { return m_layout.TopRow(); }

    // The table's picture (what the last paint drew), for tests and the screen.
    const QImage& BackBuffer() const { return m_buffer; }

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CKanvelView* View() const;
    size_t PointCount() const;
    void ScrollTable(KvPointTableLayout::Scroll how, int thumbPosition = 0);
    void OnTabEditKey(KvCellKey key);
    void OnDraw(class KvCanvas& canvas);
    void DrawHeader(KvCanvas& canvas);
    void DrawRows(KvCanvas& canvas);
    void RebuildBackBuffer(QSize size);
    void ReportFailure(const QString& text);
    // The table's geometry. The table font is measured (and given to the cell editor)
    // on the first use: loading a font is start-up time, and the table usually starts
    // shut.
    KvPointTableLayout& TableLayout() const;

    KvGridViewHost* m_pHost;
    QPointer<CKanvelView> m_pFollowed;
    mutable KvPointTableLayout m_layout;
    mutable bool m_bFontMeasured = false;
    QImage m_buffer;
    QFont m_tableFont;
    CTabEdit* m_pEdit = nullptr;
    int m_nEditedRow = 0;
    int32_t m_nEditedViewIndex = -1;   // the editing state the open cell belongs to
    bool m_bEditedColumnX = true;
    bool m_bEditing = false;
    bool m_bSyncingScrollBar = false;
    size_t m_nShownCount = 0;   // the point count the scroll range was last set for
};
