#pragma once
// The program's icon: what its main window, its child windows and its dialogs carry
// (the toolkit's own logo otherwise), drawn at each size the desktop asks for.

#include <QIcon>
#include <QImage>

// A blue tile with one white quadratic stroke, its two on-curve points and the
// off-curve point between them, as the edit window draws a contour.
QIcon ProgramIcon();

// The sizes drawn, in pixels: those the desktop's icon theme holds for the installed
// program; the window icon takes the ones up to 64.
inline constexpr int kProgramIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The icon at one size, drawn afresh (no display is needed).
QImage DrawProgramIcon(int size);
