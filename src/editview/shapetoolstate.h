#pragma once
// The mouse state of the point and shape tools, kept in the view's mouse state between a press and its
// release.

struct KvShapeToolState {
};
