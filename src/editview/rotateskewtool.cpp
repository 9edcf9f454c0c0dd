/*
 * Draws the tool's icon, a slanted box with a red arrow.
 */
#include "editview/rotateskewtool.h"

void KvRotateSkewTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    d.Poly({{4, 13}, {7, 3}, {14, 3}, {11, 13}}, kInk, QColor(200, 215, 240));
    d.Arrow(3, 7, 4.5, 2.5, kRed);
}
