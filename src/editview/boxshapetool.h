#pragma once
// KvBoxShapeTool: what the rectangle and ellipse tools share. A drag gives the box's
// corners (from the press, or mirrored about it with Alt or the from-centre style; a
// square or circle with Shift or the square style); a click asks for the size, the
// click being the top-left corner or with Alt the centre. A shape leaving the edit
// range is not added; one that is added is one undo step.

#include "editview/edittoolcontext.h"
#include "editview/shapetool.h"

class KvCanvas;

class KvBoxShapeTool : public KvShapeTool {
public:
    void Press(const KvToolEvent& event) final;
    void Move(const KvToolEvent& event) final;
    void Release(const KvToolEvent& event) final;

protected:
    using KvShapeTool::KvShapeTool;

    // The shape, for the size dialog a click asks.
    virtual KvShapeKind Shape() const = 0;
    // The style the palette chose for this shape (the bits of shapecontours.h).
    virtual int32_t Style(const CCharData& character) const = 0;
    // The rubber figure of the box between two corners (font units).
    virtual void DrawBand(KvCanvas& canvas, double zoom, QPoint first, QPoint second) const = 0;
    // Appends the shape's contour in the box of two corners (font units, any order),
    // wound as the palettes chose, or as a hole when an odd number of contours hold it.
    virtual void AddContour(CCharData& character, QPoint first, QPoint second) const = 0;

    // The image of a palette button: the shape (an ellipse or a rectangle) with the
    // winding, the form and the centre its style bits say.
    static void DrawDirectionIcon(KvIconPen& pen, bool ellipse, int style);

private:
    void Corners(QPoint pointer, bool shift, bool alt, QPoint& first, QPoint& second);

    // The first corner of a box drawn from its centre (the anchor mirrored through
    // the pointer).
    QPoint m_mirrored;
};
