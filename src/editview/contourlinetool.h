#pragma once
// KvContourLineTool: what the knife and the glue share: a drag draws a straight line
// (Shift: in one of eight directions) across the outline, shown while it is drawn;
// the release acts along it.

#include "editview/freehandtool.h"
#include "geometry/knifeglue.h"

class KvContourLineTool : public KvFreehandTool {
public:
    void Move(const KvToolEvent& event) override;

protected:
    using KvFreehandTool::KvFreehandTool;

    void FreehandPress(const KvToolEvent& event) override;
    // The line's end for the pointer (font units).
    QPoint LineEnd(const KvToolEvent& event) const;
    // How near the line's ends must come to a point or segment, at the view's zoom.
    KvSnapWindow SnapWindow() const;
};
