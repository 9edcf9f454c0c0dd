#pragma once
// The edit view's own images: the tool and handle cursors and the rotate/skew handle
// icons, by the resource ids the view's code names them with.

#include <QCursor>
#include <QPixmap>

#include <array>

// The cursor of an id with its hot spot; the arrow when the program has no such image.
QCursor LoadViewCursor(int id);
// A handle icon; a null pixmap when the program has no such image.
QPixmap LoadHandleIcon(int id);

// The nine handle icons for a toolbar button size kind (0..3; any other value takes
// kind 0), in the order: rotate top-left, top-right, bottom-right, bottom-left,
// transform centre, skew right, bottom, left, top.
std::array<int, 9> HandleIconIds(int sizeKind);
