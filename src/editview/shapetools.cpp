// The point and shape tools: points, rectangles, ellipses, lines, polygons, alignment, insertion, guide lines and measuring.

#include "editview/kanvelview.h"

void CKanvelView::ShapeToolPress(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    (void)pos;
    (void)modifiers;
}

void CKanvelView::ShapeToolMove(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    (void)pos;
    (void)modifiers;
}

void CKanvelView::ShapeToolRelease(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    (void)pos;
    (void)modifiers;
}

void CKanvelView::ShapeToolDoubleClick(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    (void)pos;
    (void)modifiers;
}
