#pragma once
// KvInsertOffCurvePointTool: the off-curve point insertion tool (tool mode 12).

#include "editview/insertpointtool.h"

class KvInsertOffCurvePointTool final : public KvInsertPointTool {
public:
    explicit KvInsertOffCurvePointTool(KvEditToolContext& context)
        : KvInsertPointTool(context, kToolInsertOffCurvePoint, false)
    {
    }

    static void DrawIcon(KvIconPen& pen);
};
