#pragma once
// The mouse state of the point and shape tools, kept in the view's mouse state between a press and its
// release.

#include <QPoint>

struct KvShapeToolState {
    // First corner of a rectangle or ellipse drawn from its centre (the anchor
    // mirrored through the pointer).
    QPoint mirrored;
    // Which press of the gesture the capture belongs to: the rectangle, ellipse,
    // line, guide-line and measure drags, and the polygon until it is completed.
    bool dragging = false;
};
