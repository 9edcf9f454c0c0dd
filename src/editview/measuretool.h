#pragma once
// KvMeasureTool: the measure tool (tool mode 14). A drag (from the point under the
// press when there is one) shows the line's start, length and angle and where it
// crosses the outline; the release ends the tool back at the tool it was entered from
// (by the continuation rule). It touches nothing.

#include "editview/shapetool.h"

class KvMeasureTool final : public KvShapeTool {
public:
    explicit KvMeasureTool(KvEditToolContext& context) : KvShapeTool(context, kToolMeasure) {}

    void Press(const KvToolEvent& event) override;
    void Move(const KvToolEvent& event) override;
    void Release(const KvToolEvent& event) override;

    static void DrawIcon(KvIconPen& pen);
};
