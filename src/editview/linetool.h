#pragma once
// KvLineTool: the line tool (tool mode 5). A drag draws one straight segment of the
// contour being drawn (a press on its last point continues from there); releasing on
// the contour's start point completes it.

#include "editview/pointtool.h"

class KvLineTool final : public KvPointTool {
public:
    explicit KvLineTool(KvEditToolContext& context) : KvPointTool(context, kToolLine) {}

    void Move(const KvToolEvent& event) override;
    void Release(const KvToolEvent& event) override;

    static void DrawIcon(KvIconPen& pen);

private:
    void PointPress(const KvToolEvent& event, int hit) override;
};
