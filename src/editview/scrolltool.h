#pragma once
// KvScrollTool: the scroll tool (tool mode 17). A drag moves the picture with the
// pointer; the tool ends back at the tool it was entered from (by the continuation
// rule).

#include "editview/freehandtool.h"

class KvScrollTool final : public KvFreehandTool {
public:
    explicit KvScrollTool(KvEditToolContext& context) : KvFreehandTool(context, kToolScroll) {}

    void Move(const KvToolEvent& event) override;

    static void DrawIcon(KvIconPen& pen);

private:
    void FreehandPress(const KvToolEvent& event) override;
    void FreehandRelease(const KvToolEvent& event) override;
};
