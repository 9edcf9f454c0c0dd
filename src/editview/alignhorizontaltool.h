#pragma once
// KvAlignHorizontalTool: the horizontal alignment tool (tool mode 8): the selected
// points in one row.

#include "editview/aligntool.h"

class KvAlignHorizontalTool final : public KvAlignTool {
public:
    explicit KvAlignHorizontalTool(KvEditToolContext& context) : KvAlignTool(context, kToolAlignHorizontal, false) {}

    static void DrawIcon(KvIconPen& pen);
};
