#pragma once
// The freehand tools of the bitmap editor: the eraser (white squares of its size), the
// pen (lines of the line width) and the brush (the brush's stamp) follow the pointer
// from the press, and the release is one undo step.

#include "bitmap/bitmaptool.h"

class KvBitmapFreehandTool : public KvBitmapDrawTool {
public:
    using KvBitmapDrawTool::KvBitmapDrawTool;

    bool Press(const KvBitmapToolEvent& event) override;
    void Drag(const KvBitmapToolEvent& event) override;
    void Release(const KvBitmapToolEvent& event) override;

protected:
    // Draws at one point, and along the line from the last point to the next.
    virtual void Dot(KvMonoPainter& painter, QPoint at) = 0;
    virtual void Stroke(KvMonoPainter& painter, QPoint from, QPoint to) = 0;

private:
    QPoint m_previous;   // image pixels
};

class KvBitmapEraserTool final : public KvBitmapFreehandTool {
public:
    using KvBitmapFreehandTool::KvBitmapFreehandTool;
    std::optional<KvBitmapPointerMark> PointerMark() const override;

protected:
    void Dot(KvMonoPainter& painter, QPoint at) override;
    void Stroke(KvMonoPainter& painter, QPoint from, QPoint to) override;
};

class KvBitmapPenTool final : public KvBitmapFreehandTool {
public:
    using KvBitmapFreehandTool::KvBitmapFreehandTool;

protected:
    void Dot(KvMonoPainter& painter, QPoint at) override;
    void Stroke(KvMonoPainter& painter, QPoint from, QPoint to) override;
};

class KvBitmapBrushTool final : public KvBitmapFreehandTool {
public:
    using KvBitmapFreehandTool::KvBitmapFreehandTool;
    std::optional<KvBitmapPointerMark> PointerMark() const override;

protected:
    void Dot(KvMonoPainter& painter, QPoint at) override;
    void Stroke(KvMonoPainter& painter, QPoint from, QPoint to) override;

private:
    KvStamp Stamp() const;
};
