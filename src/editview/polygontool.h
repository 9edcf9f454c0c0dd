#pragma once
// KvPolygonTool: the polygon tool (tool mode 6). Each click adds a corner; the capture
// stays between the clicks, the rubber line follows the pointer, and the polygon is
// one undo step when its start point or a double click completes it.

#include "editview/pointtool.h"

class KvPolygonTool final : public KvPointTool {
public:
    explicit KvPolygonTool(KvEditToolContext& context) : KvPointTool(context, kToolPolygon) {}

    void Move(const KvToolEvent& event) override;
    // The polygon keeps the capture between its clicks.
    void Release(const KvToolEvent& event) override { (void)event; }

    static void DrawIcon(KvIconPen& pen);

private:
    void PointPress(const KvToolEvent& event, int hit) override;
};
