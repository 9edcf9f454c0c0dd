#pragma once
// KvOffCurvePointTool: the off-curve point tool (tool mode 2). Each click adds an
// off-curve (quadratic control) point to the contour being drawn; completing the
// contour goes on with the on-curve point tool, since a contour starts on the curve.

#include "editview/pointtool.h"

class KvOffCurvePointTool final : public KvPointTool {
public:
    explicit KvOffCurvePointTool(KvEditToolContext& context) : KvPointTool(context, kToolOffCurvePoint) {}

    static void DrawIcon(KvIconPen& pen);

private:
    void PointPress(const KvToolEvent& event, int hit) override;
};
