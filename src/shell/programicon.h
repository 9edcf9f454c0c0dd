#pragma once
// The program's icon: what its main window, its child windows and its dialogs carry
// (the toolkit's own logo otherwise), drawn at each size the desktop asks for.

#include <QIcon>
#include <QImage>

// A blue tile with one white quadratic stroke, its two on-curve points and the
// off-curve point between them, as the edit window draws a contour.
QIcon ProgramIcon();

// The sizes drawn, in pixels: the window icon's and those the desktop's icon theme
// holds for the installed program.
inline constexpr int kProgramIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The icon at one size, drawn afresh (no display is needed).
QImage DrawProgramIcon(int size);
