/*
 * Drags out a text box as a rubber band in the shared selection; the release replaces it with the
 * rectangle TextBoxAt gives, and an empty one opens no box.
 */
#include "bitmap/bitmaptexttool.h"

bool KvBitmapTextTool::Press(const KvBitmapToolEvent& event)
{
    KvBitmapToolContext& c = Context();
    if (!c.InsideImage(event.image))
        return false;
    m_press = event.logical;
    // Must come before the selection's rectangle, which the old box uses, is overwritten.
    c.CommitTextBox();
    KvBitmapSelection& selection = c.Selection();
    selection.lasso = false;
    selection.rubberBand = true;
    selection.rect = QRect(event.image, event.image);
    return true;
}

void KvBitmapTextTool::Drag(const KvBitmapToolEvent& event)
{
    Context().Selection().rect = QRect(Context().ToImage(m_press), event.image).normalized();
}

void KvBitmapTextTool::Release(const KvBitmapToolEvent& event)
{
    KvBitmapSelection& selection = Context().Selection();
    selection.rubberBand = false;
    selection.rect = Context().TextBoxAt(m_press, event.logical);
    selection.textBox = !selection.rect.isEmpty();
}
