/*
 * Supplies what the box shape tool needs for rectangles: the icon, the palette, the band between
 * two corners and the contour made from them. The palette holds a pointer to the character's style
 * member; Style reads the choice through it, and AddContour passes that style on when it settles
 * the winding.
 */
#include "editview/rectangletool.h"

#include "editview/rubberband.h"
#include "editview/shapecontours.h"
#include "editview/tooltable.h"
#include "framework/commandids.h"

void KvRectangleTool::DrawIcon(KvIconPen& d)
{
    d.Rect(2.5, 3.5, 11, 9, kvicon::kInk, Qt::transparent, 1.3);
}

const KvToolPalette& KvRectangleTool::Palette()
{
    using namespace kvtoolcmd;
    // Built on the first call and kept, so the returned reference stays valid.
    static const KvToolPalette palette{
        kvcmd::kIdwSubToolBar1,
        {kRectClockwise, kRectCounterClockwise, kSquareClockwise, kSquareCounterClockwise, kRectFromCentreClockwise,
         kRectFromCentreCounterClockwise, kSquareFromCentreClockwise, kSquareFromCentreCounterClockwise},
        [](KvIconPen& pen, int style) { DrawDirectionIcon(pen, false, style); },
        &CCharData::m_nRectStyle,
    };
    return palette;
}

int32_t KvRectangleTool::Style(const CCharData& character) const
{
    return character.*Palette().style;
}

void KvRectangleTool::DrawBand(KvCanvas& canvas, double zoom, QPoint first, QPoint second) const
{
    KvRubberBand::DrawBandRect(canvas, zoom, first.x(), first.y(), second.x(), second.y());
}

void KvRectangleTool::AddContour(CCharData& chr, QPoint first, QPoint second) const
{
    const KvShapeBox box = KvShapeBox::FromCorners(first.x(), first.y(), second.x(), second.y());
    // The winding also depends on the points already there and on whether a direction was chosen,
    // so it is settled before the new contour joins them.
    const bool ccw = IsShapeCounterClockwise(chr.m_arrPoints, chr.m_bShapeDirectionChosen != 0, Style(chr),
                                             RectangleTestPoints(box));
    AppendRectangleContour(chr.m_arrPoints, box, ccw);
}
