// The freehand tools: pencils, eraser, lasso, cut select, knife, glue, zoom and scroll.

#include "editview/kanvelview.h"

void CKanvelView::FreehandToolPress(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    (void)pos;
    (void)modifiers;
}

void CKanvelView::FreehandToolMove(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    (void)pos;
    (void)modifiers;
}

void CKanvelView::FreehandToolRelease(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    (void)pos;
    (void)modifiers;
}

void CKanvelView::FreehandToolDoubleClick(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    (void)pos;
    (void)modifiers;
}
