#pragma once
// KvGlueTool: the glue (tool mode 21). A line from one contour to another joins them
// into one; the tool ends by the continuation rule, or when fewer than two contours
// are left to join.

#include "editview/contourlinetool.h"

class KvGlueTool final : public KvContourLineTool {
public:
    explicit KvGlueTool(KvEditToolContext& context) : KvContourLineTool(context, kToolGlue) {}

    static void DrawIcon(KvIconPen& pen);

private:
    void FreehandRelease(const KvToolEvent& event) override;
};
