#pragma once
// KvInsertPointTool: what the two insertion tools share. A click on the outline
// inserts a selected point into the segment under the pointer (with Shift: on-curve
// points at the nearby extrema) as one undo step, and the tool ends by the
// continuation rule; when it ends at the select tool, the press goes on as that
// tool's, so the new point follows a drag.

#include "editview/shapetool.h"

class KvInsertPointTool : public KvShapeTool {
public:
    void Press(const KvToolEvent& event) final;

protected:
    // onCurve: the inserted point's kind.
    KvInsertPointTool(KvEditToolContext& context, int32_t mode, bool onCurve)
        : KvShapeTool(context, mode), m_onCurve(onCurve)
    {
    }

private:
    // True when the press ends here.
    bool InsertPoint(const KvToolEvent& event);

    bool m_onCurve;
};
