#pragma once
// The program's own cursor images (res/cursors), named by the resource ids the windows
// use for them, each with its hot spot. The outline edit view and the embedded-bitmap
// editor load theirs here, so a cursor image looks and points the same in every window.

#include <QCursor>

struct KvCursorImage {
    int id = 0;
    int hotX = 0;
    int hotY = 0;
};

// The images more than one window shows: the pencil's tip and the eraser's corner
// touch the pixel, the move cross is held at its centre.
inline constexpr KvCursorImage kPenCursorImage{263, 2, 30};
inline constexpr KvCursorImage kEraserCursorImage{261, 4, 23};
inline constexpr KvCursorImage kMoveCursorImage{146, 16, 16};

// The cursor of an image with its hot spot; the arrow when the program has no image of
// that id.
QCursor LoadCursorImage(const KvCursorImage& image);
// Makes the program's images (cursors, handles, strings) reachable by their resource
// paths; the first call does it, later ones nothing.
void InitProgramImages();
