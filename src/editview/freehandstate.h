#pragma once
// The mouse state of the freehand tools (pencil strokes, the lasso polygon, the eraser and the knife), kept in the view's mouse state between a press and its
// release.

struct KvFreehandState {
};
