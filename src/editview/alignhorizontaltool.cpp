/*
 * Draws the tool's icon: a blue horizontal line carrying three squares.
 */
#include "editview/alignhorizontaltool.h"

void KvAlignHorizontalTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    d.Line(1, 8, 15, 8, kBlue, 0.8);
    for (int i = 0; i < 3; ++i)
        d.Square(3 + i * 5, 8, kInk);
}
