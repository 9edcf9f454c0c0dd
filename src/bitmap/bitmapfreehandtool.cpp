/*
 * Paints straight into the picture, with no preview, while the pointer moves. The base class turns
 * a press into a dot and each drag into a stroke from m_previous to the new point, so fast
 * movements leave no gaps. The derived tools supply only the dot and the stroke.
 */
#include "bitmap/bitmapfreehandtool.h"

bool KvBitmapFreehandTool::Press(const KvBitmapToolEvent& event)
{
    if (!BeginAt(event))
        return false;
    KvMonoPainter painter(Context().Picture());
    // Lets a click without a drag leave a mark.
    Dot(painter, event.image);
    m_previous = event.image;
    return true;
}

void KvBitmapFreehandTool::Drag(const KvBitmapToolEvent& event)
{
    KvMonoPainter painter(Context().Picture());
    Stroke(painter, m_previous, event.image);
    m_previous = event.image;
}

void KvBitmapFreehandTool::Release(const KvBitmapToolEvent&)
{
    // Pushed once, after all strokes, so a whole gesture is undone together. The release point
    // itself is not drawn.
    Context().PushUndo();
    EndButton();
}

// The eraser is white whichever button draws.
void KvBitmapEraserTool::Dot(KvMonoPainter& painter, QPoint at)
{
    painter.Stamp(EraserStamp(Context().Settings().eraserSize), at.x(), at.y(), false);
}

void KvBitmapEraserTool::Stroke(KvMonoPainter& painter, QPoint from, QPoint to)
{
    painter.StampAlongLine(EraserStamp(Context().Settings().eraserSize), from, to, false, false);
}

std::optional<KvBitmapPointerMark> KvBitmapEraserTool::PointerMark() const
{
    return KvBitmapPointerMark{EraserStamp(Context().Settings().eraserSize), true};
}

// A line from a point to itself gives a dot as thick as the strokes that follow.
void KvBitmapPenTool::Dot(KvMonoPainter& painter, QPoint at) { painter.Line(at, at, LineWidth(), Black()); }

void KvBitmapPenTool::Stroke(KvMonoPainter& painter, QPoint from, QPoint to)
{
    painter.Line(from, to, LineWidth(), Black());
}

KvStamp KvBitmapBrushTool::Stamp() const
{
    // Read from the settings on each use, so the pointer mark and the painted stamp agree.
    const KvBitmapToolSettings& settings = Context().Settings();
    return BrushStamp(settings.brushKind, settings.brushSize);
}

void KvBitmapBrushTool::Dot(KvMonoPainter& painter, QPoint at) { painter.Stamp(Stamp(), at.x(), at.y(), Black()); }

void KvBitmapBrushTool::Stroke(KvMonoPainter& painter, QPoint from, QPoint to)
{
    painter.StampAlongLine(Stamp(), from, to, Black(), true);
}

std::optional<KvBitmapPointerMark> KvBitmapBrushTool::PointerMark() const
{
    return KvBitmapPointerMark{Stamp(), false};
}
