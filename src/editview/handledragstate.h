#pragma once
// The mouse state of the drags of selection-box handles, guide lines and metric lines, kept in the view's mouse state between a press and its
// release.

struct KvHandleDragState {
};
