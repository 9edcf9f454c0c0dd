#pragma once
// KvThickPencilTool: the thick pencil (tool mode 10). A stroke drawn where no contour
// is open becomes a closed outline around it, as wide as the thick-pen window says.

#include "editview/stroketool.h"

class KvThickPencilTool final : public KvStrokeTool {
public:
    explicit KvThickPencilTool(KvEditToolContext& context) : KvStrokeTool(context, kToolThickPencil) {}

    // The width (0 "極細" … 6 "極太") while the thick-pen window has not been opened.
    int PenIndex() const { return m_penIndex; }
    void SetPenIndex(int index) { m_penIndex = index; }

    static void DrawIcon(KvIconPen& pen);

private:
    void FreehandRelease(const KvToolEvent& event) override;

    int m_penIndex = 3;
};
