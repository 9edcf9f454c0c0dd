#pragma once
// The geometry of a scale drag on the selection box, as a plain function: which
// edges move with the pointer, which stay, and the ratios the selection is scaled by.

#include <QPoint>

#include <cstdint>

// A box in font units, y up: left ≤ right, bottom ≤ top.
struct KvScaleBox {
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t top = 0;
};

struct KvScaleDrag {
    bool valid = false;              // false: the box would turn inside out; nothing changes
    KvScaleBox box;                  // the box after the drag
    int32_t fixedX = 0, fixedY = 0;  // the point that stays where it is
    int32_t numX = 1, denX = 1;      // horizontal ratio (1 / 1 when the width keeps)
    int32_t numY = 1, denY = 1;      // vertical ratio
};

// The box of a scale handle (1 top-left, 2 top, 3 top-right, 4 right, 5 bottom-right,
// 6 bottom, 7 bottom-left, 8 left) dragged by delta font units. Without aboutCentre
// the edges opposite the dragged ones stay and a dragged edge may not reach them; with
// it the box scales about its centre (integer halves) and a dragged edge may not reach
// the centre. keepRatio on a corner scales both ways by the larger of the two ratios.
KvScaleDrag ScaleBoxForHandle(const KvScaleBox& box, int handle, QPoint delta, bool keepRatio, bool aboutCentre);
