/*
 * Draws the icon: a blue vertical line carrying three squares.
 */
#include "editview/alignverticaltool.h"

void KvAlignVerticalTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    d.Line(8, 1, 8, 15, kBlue, 0.8);
    for (int i = 0; i < 3; ++i)
        d.Square(8, 3 + i * 5, kInk);
}
