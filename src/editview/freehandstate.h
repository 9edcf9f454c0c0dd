#pragma once
// The mouse state of the freehand tools (pencil strokes, the lasso polygon, the eraser and the knife), kept in the view's mouse state between a press and its
// release.

#include "geometry/pencilfit.h"

#include <QPoint>

#include <vector>

struct KvFreehandState {
    // The pencil stroke in logical pixels, kept in 32 bits: at high zoom far from the
    // origin a stroke lies beyond any 16-bit coordinate.
    std::vector<KvStrokePoint> stroke;
    // The lasso or cut polygon in logical pixels (the press point is not part of it).
    std::vector<QPoint> polygon;
    bool eraserDeleted = false;     // the eraser removed a point during this gesture
    bool overlayReady = false;      // the overlay holds the picture the stroke is drawn on
    bool frameShown = false;        // the zoom tool's frame is on the overlay
};
