/*
 * Fills in what KvBoxShapeTool leaves to the ellipse: the winding style, the band drawn between
 * two corners and the contour appended to the character. The style is read through the palette's
 * member pointer, so palette and tool share one field.
 */
#include "editview/ellipsetool.h"

#include "editview/rubberband.h"
#include "editview/shapecontours.h"
#include "editview/tooltable.h"
#include "framework/commandids.h"

void KvEllipseTool::DrawIcon(KvIconPen& d)
{
    d.Ellipse(8, 8, 6, 4.8, kvicon::kInk, Qt::transparent, 1.3);
}

const KvToolPalette& KvEllipseTool::Palette()
{
    using namespace kvtoolcmd;
    static const KvToolPalette palette{
        kvcmd::kIdwSubToolBar2,
        {kEllipseClockwise, kEllipseCounterClockwise, kCircleClockwise, kCircleCounterClockwise,
         kEllipseFromCentreClockwise, kEllipseFromCentreCounterClockwise, kCircleFromCentreClockwise,
         kCircleFromCentreCounterClockwise},
        [](KvIconPen& pen, int style) { DrawDirectionIcon(pen, true, style); },
        &CCharData::m_nEllipseStyle,
    };
    return palette;
}

int32_t KvEllipseTool::Style(const CCharData& character) const
{
    return character.*Palette().style;
}

void KvEllipseTool::DrawBand(KvCanvas& canvas, double zoom, QPoint first, QPoint second) const
{
    KvRubberBand::DrawBandEllipse(canvas, zoom, first.x(), first.y(), second.x(), second.y());
}

void KvEllipseTool::AddContour(CCharData& chr, QPoint first, QPoint second) const
{
    const KvShapeBox box = KvShapeBox::FromCorners(first.x(), first.y(), second.x(), second.y());
    // The winding is settled while the outline still lacks the new contour, because
    // IsShapeCounterClockwise gets the existing points; appending first would let the ellipse take
    // part in its own test.
    const bool ccw = IsShapeCounterClockwise(chr.m_arrPoints, chr.m_bShapeDirectionChosen != 0, Style(chr),
                                             EllipseTestPoints(box));
    AppendEllipseContour(chr.m_arrPoints, box, ccw);
}
