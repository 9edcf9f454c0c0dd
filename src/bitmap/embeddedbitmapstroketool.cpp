/*
 * Draws by passing the cell under the pointer to the editor, between the BeginStroke of a press
 * and the EndStroke of the release.
 */
#include "bitmap/embeddedbitmapstroketool.h"

#include "bitmap/embeddedbitmapedit.h"

bool KvEmbeddedBitmapStrokeTool::Press(const KvEmbeddedBitmapToolEvent& event)
{
    KvEmbeddedBitmapToolContext& c = Context();
    KvEmbeddedBitmapEditor& editor = c.Editor();
    // A stroke puts the selection down first.
    if (!editor.IsSelectionEmpty()) {
        editor.CommitSelection();
        c.BitmapsChanged();
    }
    editor.BeginStroke(event.right);
    StrokeAt(event.pos);
    c.Repaint();
    return true;
}

void KvEmbeddedBitmapStrokeTool::Move(const KvEmbeddedBitmapToolEvent& event) { StrokeAt(event.pos); }

void KvEmbeddedBitmapStrokeTool::Release() { Context().Editor().EndStroke(); }

void KvEmbeddedBitmapStrokeTool::StrokeAt(QPoint pos)
{
    // A position that hits no cell is dropped, so a drag may leave the grid and come back within
    // the same stroke.
    int column = 0, row = 0;
    if (Context().Grid().HitTestCell(pos.x(), pos.y(), column, row))
        Context().Editor().StrokeAt(column, row);
}
