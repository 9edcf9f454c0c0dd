/*
 * Draws the tool's icon: a grey segment, a square point, a red plus.
 */
#include "editview/insertoncurvepointtool.h"

void KvInsertOnCurvePointTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    d.Line(2, 13, 14, 3, kGrey, 0.8);
    d.Square(8, 8, kInk, 2.2);
    d.Text(QRectF(9, 0, 7, 7), QStringLiteral("+"), kRed, 7.5);
}
