#pragma once
// KvEraserTool: the eraser (tool mode 15). Every point the pointer passes over while
// the button is held is deleted (a drag may begin elsewhere); the gesture is one undo
// step, and an outline erased to nothing ends the tool.

#include "editview/freehandtool.h"

class KvEraserTool final : public KvFreehandTool {
public:
    explicit KvEraserTool(KvEditToolContext& context) : KvFreehandTool(context, kToolEraser) {}

    void Move(const KvToolEvent& event) override;
    // The eraser erases along a drag that began elsewhere.
    void Hover(const KvToolEvent& event) override;

    static void DrawIcon(KvIconPen& pen);

private:
    void FreehandPress(const KvToolEvent& event) override;
    void FreehandRelease(const KvToolEvent& event) override;

    bool m_deleted = false;   // a point was deleted during this gesture
};
