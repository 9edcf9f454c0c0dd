/*
 * Draws the tool's icon: a grey segment, a round point and a red plus.
 */
#include "editview/insertoffcurvepointtool.h"

void KvInsertOffCurvePointTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    d.Line(2, 13, 14, 3, kGrey, 0.8);
    d.Ellipse(8, 8, 2.2, 2.2, kInk, kPaper);
    d.Text(QRectF(9, 0, 7, 7), QStringLiteral("+"), kRed, 7.5);
}
