#pragma once
// The shape tools of the bitmap editor: the line, the rectangle and the ellipse are
// dragged from the press as a preview over the picture and drawn into it at the
// release, as one undo step. Shift keeps the line to the eight directions and makes
// the rectangle and the ellipse square.

#include "bitmap/bitmaptool.h"

class KvBitmapShapeTool : public KvBitmapDrawTool {
public:
    using KvBitmapDrawTool::KvBitmapDrawTool;

    bool Press(const KvBitmapToolEvent& event) override;
    void Drag(const KvBitmapToolEvent& event) override;
    void Release(const KvBitmapToolEvent& event) override;

protected:
    // The shape from the press to the pointer; at the press itself (empty: nothing).
    virtual void Draw(KvMonoPainter& painter, const KvBitmapToolEvent& event) const = 0;
    virtual void DrawAtPress(KvMonoPainter& painter, QPoint image) const { (void)painter, (void)image; }
};

class KvBitmapLineTool final : public KvBitmapShapeTool {
public:
    using KvBitmapShapeTool::KvBitmapShapeTool;

protected:
    void Draw(KvMonoPainter& painter, const KvBitmapToolEvent& event) const override;
    void DrawAtPress(KvMonoPainter& painter, QPoint image) const override;
};

class KvBitmapRectangleTool final : public KvBitmapShapeTool {
public:
    using KvBitmapShapeTool::KvBitmapShapeTool;

protected:
    void Draw(KvMonoPainter& painter, const KvBitmapToolEvent& event) const override;
};

class KvBitmapEllipseTool final : public KvBitmapShapeTool {
public:
    using KvBitmapShapeTool::KvBitmapShapeTool;

protected:
    void Draw(KvMonoPainter& painter, const KvBitmapToolEvent& event) const override;
};
