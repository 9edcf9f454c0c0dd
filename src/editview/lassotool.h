#pragma once
// KvLassoTool: the lasso (tool mode 18). The pointer traces a polygon; on release the
// points inside it are selected (Ctrl: the contours it touches, Alt: the contours
// inside it) and the tool ends.

#include "editview/freehandtool.h"
#include "geometry/region.h"

#include <vector>

class KvLassoTool : public KvFreehandTool {
public:
    explicit KvLassoTool(KvEditToolContext& context) : KvLassoTool(context, kToolLasso) {}

    void Move(const KvToolEvent& event) override;

    // The traced polygon in logical pixels (the press point is not part of it).
    const std::vector<QPoint>& Polygon() const { return m_polygon; }

    static void DrawIcon(KvIconPen& pen);

protected:
    KvLassoTool(KvEditToolContext& context, int32_t mode) : KvFreehandTool(context, mode) {}

    void FreehandPress(const KvToolEvent& event) override;
    void FreehandRelease(const KvToolEvent& event) override;
    // The release point closes the polygon (when it moved).
    void AddReleasePoint(QPoint logical);
    // The polygon in font units at the view's zoom, without the repeats that
    // rounding makes of neighbouring pixels.
    std::vector<KvPoint> FontPolygon(double zoom) const;

    std::vector<QPoint> m_polygon;
};
