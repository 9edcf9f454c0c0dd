/*
 * Floods and stores the undo picture within the press; as that returns false, no release follows
 * and EndButton is called here.
 */
#include "bitmap/bitmapfilltool.h"

bool KvBitmapFillTool::Press(const KvBitmapToolEvent& event)
{
    if (!BeginAt(event))
        return false;
    CDib& picture = Context().Picture();
    if (Black())
        picture.FloodFillBlack(event.image.x(), event.image.y());
    else
        picture.FloodFillWhite(event.image.x(), event.image.y());
    Context().PushUndo();
    EndButton();
    return false;   // a click: nothing to capture
}
