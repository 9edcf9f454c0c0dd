#pragma once
// The mouse state of the point and shape tools, kept in the view's mouse state between a press and its
// release.

#include <QPoint>

#include <cstdint>

struct KvShapeToolState {
    // First corner of a rectangle or ellipse drawn from its centre (the anchor
    // mirrored through the pointer).
    QPoint mirrored;
    // Which press of the gesture the capture belongs to: the rectangle, ellipse,
    // line, guide-line and measure drags, and the polygon until it is completed.
    bool dragging = false;
    // The last press of the point tools (logical point, millisecond tick): the window
    // system sends the second press of a double click as a press before the double
    // click itself, and that press must not add a point of its own.
    QPoint lastPress;
    uint32_t lastPressTick = 0;
    bool pressSeen = false;
};
