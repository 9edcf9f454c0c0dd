#pragma once
// KvGuideLineTool: the guide-line tool (tool mode 13). A drag draws a guide through
// its two ends: horizontal within 45 degrees of level, else vertical, its angle kept
// to 0.01 degree. A click draws none and the tool stays; otherwise it ends back at the
// tool it was entered from (by the continuation rule).

#include "editview/shapetool.h"

class KvGuideLineTool final : public KvShapeTool {
public:
    explicit KvGuideLineTool(KvEditToolContext& context) : KvShapeTool(context, kToolGuideLine) {}

    void Press(const KvToolEvent& event) override;
    void Move(const KvToolEvent& event) override;
    void Release(const KvToolEvent& event) override;

    static void DrawIcon(KvIconPen& pen);
};
