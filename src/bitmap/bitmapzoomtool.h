#pragma once
// The zoom tool of the bitmap editor: a click on the picture shows the next zoom level
// (the right button: the previous one) with the clicked point in the middle.

#include "bitmap/bitmaptool.h"

class KvBitmapZoomTool final : public KvBitmapTool {
public:
    using KvBitmapTool::KvBitmapTool;

    bool Press(const KvBitmapToolEvent& event) override
    {
        if (Context().InsideImage(event.image))
            Context().ZoomAt(event.logical, event.right);
        return false;
    }
};
