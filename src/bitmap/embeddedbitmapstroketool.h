#pragma once
// The embedded-bitmap editor's pen and eraser: a stroke sets cells black or white (the
// right button the other way round), one history entry per stroke that changed a
// pixel. Which colour a tool's left-button stroke inks is its table row's.

#include "bitmap/embeddedbitmaptool.h"

class KvEmbeddedBitmapStrokeTool : public KvEmbeddedBitmapTool {
public:
    using KvEmbeddedBitmapTool::KvEmbeddedBitmapTool;

    bool Press(const KvEmbeddedBitmapToolEvent& event) override;
    void Move(const KvEmbeddedBitmapToolEvent& event) override;
    void Release() override;

private:
    void StrokeAt(QPoint pos);
};

class KvEmbeddedBitmapPenTool final : public KvEmbeddedBitmapStrokeTool {
public:
    using KvEmbeddedBitmapStrokeTool::KvEmbeddedBitmapStrokeTool;
};

class KvEmbeddedBitmapEraserTool final : public KvEmbeddedBitmapStrokeTool {
public:
    using KvEmbeddedBitmapStrokeTool::KvEmbeddedBitmapStrokeTool;
};
