#pragma once
// The fill tool of the bitmap editor: a click floods the area of the clicked pixel's
// colour, black with the left button and white with the right, as one undo step.

#include "bitmap/bitmaptool.h"

class KvBitmapFillTool final : public KvBitmapDrawTool {
public:
    using KvBitmapDrawTool::KvBitmapDrawTool;
    bool Press(const KvBitmapToolEvent& event) override;
};
