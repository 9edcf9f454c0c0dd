#pragma once
// KvInsertOnCurvePointTool: the on-curve point insertion tool (tool mode 11).

#include "editview/insertpointtool.h"

class KvInsertOnCurvePointTool final : public KvInsertPointTool {
public:
    explicit KvInsertOnCurvePointTool(KvEditToolContext& context)
        : KvInsertPointTool(context, kToolInsertOnCurvePoint, true)
    {
    }

    static void DrawIcon(KvIconPen& pen);
};
