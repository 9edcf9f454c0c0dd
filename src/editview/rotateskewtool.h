#pragma once
// KvRotateSkewTool: the rotate and skew tool (tool mode 22), the select tool whose
// selection box shows the rotate, skew and transform-centre handles. A press away from
// the selection goes back to the select tool and goes on as its press.

#include "editview/selecttool.h"

class KvRotateSkewTool final : public KvSelectTool {
public:
    explicit KvRotateSkewTool(KvEditToolContext& context) : KvSelectTool(context, kToolRotateSkew) {}

    static void DrawIcon(KvIconPen& pen);
};
