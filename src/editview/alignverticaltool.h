#pragma once
// KvAlignVerticalTool: the vertical alignment tool (tool mode 7): the selected points
// in one column.

#include "editview/aligntool.h"

class KvAlignVerticalTool final : public KvAlignTool {
public:
    explicit KvAlignVerticalTool(KvEditToolContext& context) : KvAlignTool(context, kToolAlignVertical, true) {}

    static void DrawIcon(KvIconPen& pen);
};
