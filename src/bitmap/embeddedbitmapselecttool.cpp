/*
 * Turns a mouse gesture on the pixel grid into either a move of the selection or a new selection
 * rectangle. Press decides which: a point inside the selection's client rectangle begins a move,
 * while any other point drops the old selection and starts a one-cell rectangle for Move to
 * stretch. Release finishes whichever is under way, told apart by the editor's own moving state
 * and m_selecting.
 */
#include "bitmap/embeddedbitmapselecttool.h"

#include "bitmap/embeddedbitmapedit.h"
#include "framework/cursorimages.h"

#include <algorithm>

bool KvEmbeddedBitmapSelectTool::Press(const KvEmbeddedBitmapToolEvent& event)
{
    KvEmbeddedBitmapToolContext& c = Context();
    KvEmbeddedBitmapEditor& editor = c.Editor();
    const QPoint pos = event.pos;
    m_pressPos = pos;
    if (!editor.IsSelectionEmpty() && c.SelectionClientRect().contains(pos)) {
        editor.BeginMove();
        return true;
    }
    editor.Deselect();
    c.BitmapsChanged();
    const KvEmbBmpGrid grid = c.Grid();
    const int column = (pos.x() - grid.originX) / grid.cell;
    const int row = (pos.y() - grid.originY) / grid.cell;
    editor.SetSelection({column, row, column, row});
    m_selecting = true;
    c.Repaint();
    return true;
}

void KvEmbeddedBitmapSelectTool::Move(const KvEmbeddedBitmapToolEvent& event)
{
    KvEmbeddedBitmapEditor& editor = Context().Editor();
    const KvEmbBmpGrid grid = Context().Grid();
    const QPoint pos = event.pos;
    if (editor.IsMoving()) {
        // The offset is counted from the press point, not from the last event, and truncates
        // toward zero: with cells of 10 pixels, a drag of 19 is one cell.
        editor.MoveBy((pos.x() - m_pressPos.x()) / grid.cell, (pos.y() - m_pressPos.y()) / grid.cell);
    } else if (m_selecting) {
        KvEmbBmpRect selection = editor.Selection();
        selection.right = (pos.x() - grid.originX) / grid.cell;
        selection.bottom = (pos.y() - grid.originY) / grid.cell;
        editor.SetSelection(selection);
    }
}

void KvEmbeddedBitmapSelectTool::Release()
{
    KvEmbeddedBitmapEditor& editor = Context().Editor();
    if (editor.IsMoving()) {
        editor.EndMove();
    } else if (m_selecting) {
        m_selecting = false;
        // A leftward or upward drag leaves the corners swapped, so they are ordered before the far
        // ones are cut.
        KvEmbBmpRect selection = editor.Selection().Normalized();
        const BitmapBox box = editor.Box();
        selection.right = std::min(selection.right, box.width - 1);
        selection.bottom = std::min(selection.bottom, box.height - 1);
        editor.SetSelection(selection);
    }
}

std::optional<QCursor> KvEmbeddedBitmapSelectTool::CursorAt(QPoint pos) const
{
    const KvEmbeddedBitmapEditor& editor = Context().Editor();
    if (!editor.IsSelectionEmpty() && Context().SelectionClientRect().contains(pos))
        return LoadCursorImage(kMoveCursorImage);
    return std::nullopt;
}
