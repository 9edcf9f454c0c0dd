/*
 * Drags a shape between the press point and the pointer. The press and each drag step draw on a
 * fresh preview copy, so the shape's earlier positions leave no trace. The release draws the same
 * shape into the picture itself, and the subclasses only choose which figure Draw makes.
 */
#include "bitmap/bitmapshapetool.h"

bool KvBitmapShapeTool::Press(const KvBitmapToolEvent& event)
{
    if (!BeginAt(event))
        return false;
    KvMonoPainter painter(Context().BeginPreview());
    DrawAtPress(painter, event.image);
    return true;
}

void KvBitmapShapeTool::Drag(const KvBitmapToolEvent& event)
{
    KvMonoPainter painter(Context().BeginPreview());
    Draw(painter, event);
}

void KvBitmapShapeTool::Release(const KvBitmapToolEvent& event)
{
    // The order matters: the undo step records the picture as it is, so the shape must already be
    // in it, and EndButton resets the colour Draw reads through Black().
    KvMonoPainter painter(Context().Picture());
    Draw(painter, event);
    Context().EndPreview();
    Context().PushUndo();
    EndButton();
}

void KvBitmapLineTool::Draw(KvMonoPainter& painter, const KvBitmapToolEvent& event) const
{
    painter.Line(PressImage(), Context().ToImage(SnapLine(PressLogical(), event.logical, event.shift)), LineWidth(),
                 Black());
}

void KvBitmapLineTool::DrawAtPress(KvMonoPainter& painter, QPoint image) const
{
    // A line of no length, so a plain press already shows a dot of the line's width.
    painter.Line(image, image, LineWidth(), Black());
}

void KvBitmapRectangleTool::Draw(KvMonoPainter& painter, const KvBitmapToolEvent& event) const
{
    painter.Rectangle(PressImage(), Context().ToImage(SquareCorner(event.logical, event.shift)), LineWidth(), Black(),
                      Context().Settings().fill);
}

void KvBitmapEllipseTool::Draw(KvMonoPainter& painter, const KvBitmapToolEvent& event) const
{
    painter.Ellipse(PressImage(), Context().ToImage(SquareCorner(event.logical, event.shift)), LineWidth(), Black(),
                    Context().Settings().fill);
}
