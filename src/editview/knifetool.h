#pragma once
// KvKnifeTool: the knife (tool mode 20). A line across a closed contour cuts it in
// two; a line along an edge of it opens the contour there, which the on-curve point
// tool then continues.

#include "editview/contourlinetool.h"

class KvKnifeTool final : public KvContourLineTool {
public:
    explicit KvKnifeTool(KvEditToolContext& context) : KvContourLineTool(context, kToolKnife) {}

    static void DrawIcon(KvIconPen& pen);

private:
    void FreehandRelease(const KvToolEvent& event) override;
};
