#pragma once
// KvZoomTool: the zoom tool (tool mode 16). A drag frames what fills the window (a
// click zooms in twice); the zoom goes to the history, and the tool ends back at the
// tool it was entered from. No command or button chooses it.

#include "editview/freehandtool.h"

class KvZoomTool final : public KvFreehandTool {
public:
    explicit KvZoomTool(KvEditToolContext& context) : KvFreehandTool(context, kToolZoom) {}

    void Move(const KvToolEvent& event) override;

private:
    void FreehandPress(const KvToolEvent& event) override;
    void FreehandRelease(const KvToolEvent& event) override;
    // The dotted frame from the anchor to corner (logical points) on a fresh copy of
    // the picture.
    void ShowFrame(QPoint corner);
    void ZoomToFrame(QPoint corner);
};
