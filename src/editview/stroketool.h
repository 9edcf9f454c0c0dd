#pragma once
// KvStrokeTool: what the two pencils share: the stroke the pointer draws (logical
// pixels, kept in 32 bits: at high zoom far from the origin a stroke lies beyond any
// 16-bit coordinate), shown on the overlay as it grows.

#include "editview/freehandtool.h"
#include "geometry/pencilfit.h"

#include <vector>

class KvStrokeTool : public KvFreehandTool {
public:
    void Move(const KvToolEvent& event) override;

protected:
    using KvFreehandTool::KvFreehandTool;

    void FreehandPress(const KvToolEvent& event) override;

    std::vector<KvStrokePoint> m_stroke;
};
