#pragma once
// KvOnCurvePointTool: the on-curve point tool (tool mode 1). Each click adds an
// on-curve point to the contour being drawn (one undo step each); a click on the
// contour's start point or a double click completes it.

#include "editview/pointtool.h"

class KvOnCurvePointTool final : public KvPointTool {
public:
    explicit KvOnCurvePointTool(KvEditToolContext& context) : KvPointTool(context, kToolOnCurvePoint) {}

    static void DrawIcon(KvIconPen& pen);

private:
    void PointPress(const KvToolEvent& event, int hit) override;
};
