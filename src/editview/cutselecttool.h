#pragma once
// KvCutSelectTool: the cut-select tool (tool mode 19). The pointer traces a polygon as
// the lasso does; on release the glyph is cut along it and the piece inside floats
// (selected) for the select tool to place. The tool ends after one use.

#include "editview/lassotool.h"

class KvCutSelectTool final : public KvLassoTool {
public:
    explicit KvCutSelectTool(KvEditToolContext& context) : KvLassoTool(context, kToolCutSelect) {}

    // The cut polygon (font units) as a test table in the documents folder's
    // "Kanvelマウスデータ.txt" (a diagnostic aid); a file that cannot be written is
    // skipped.
    static void WriteMouseDataFile(const std::vector<QPoint>& polygon);

    static void DrawIcon(KvIconPen& pen);

private:
    void FreehandRelease(const KvToolEvent& event) override;
};
