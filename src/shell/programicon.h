#pragma once
// The program's icon: what its main window, its child windows and its dialogs carry
// (the toolkit's own logo otherwise), drawn at each size the desktop asks for.

#include <QIcon>

// A blue tile with one white quadratic stroke, its two on-curve points and the
// off-curve point between them, as the edit window draws a contour.
QIcon ProgramIcon();
