#pragma once
// KvPencilTool: the pencil (tool mode 9). A stroke is fitted to on- and off-curve
// points and continues the open contour (from its last point when the stroke starts
// there) or starts a new one; a stroke that ends on the contour's start point, or a
// closed loop drawn on its own, completes it, and so does a double click.

#include "editview/stroketool.h"

class KvPencilTool final : public KvStrokeTool {
public:
    explicit KvPencilTool(KvEditToolContext& context) : KvStrokeTool(context, kToolPencil) {}

    void DoubleClick(const KvToolEvent& event) override;

    static void DrawIcon(KvIconPen& pen);

private:
    void FreehandRelease(const KvToolEvent& event) override;
};
