#pragma once
// Where the main windows of all running instances go when they are arranged together
// on one screen: overlapping (cascade), side by side, one above the other, or as
// tiles. Plain integer maths on window rectangles (left, top, right and bottom, the
// right and bottom edges outside), so the layouts are tested without a display.
//
// The window system's resize borders are not allowed for: the platform answers as a
// system that has none (see the application's version record), so a window's cell is
// exactly its size.

#include "platform/windowsystem.h"

#include <vector>

struct KvWinRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
    static KvWinRect FromSize(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }
    bool operator==(const KvWinRect&) const = default;
};

// A window to arrange: its normal (restored) rectangle, when it could be read.
struct KvArrangedWindow {
    KvWindowHandle window = kNoWindow;
    KvWinRect normal;
    bool placementKnown = true;
};

// Where one window goes, in the order the windows are placed (each is brought to the
// top as it is placed, so the last one ends on top).
struct KvWindowMove {
    KvWindowHandle window = kNoWindow;
    KvWinRect rect;
    bool operator==(const KvWindowMove&) const = default;
};

// The tile grid for count windows on the work area: a square when count is one, else
// one more column than rows on a landscape area, one more row than columns on a
// portrait one, or a larger square when that would not hold them all.
struct KvTileGrid {
    int columns = 0;
    int rows = 0;
    bool operator==(const KvTileGrid&) const = default;
};
KvTileGrid TileGrid(int count, const KvWinRect& work);

// Cascade: the others by the distance of their centre from the screen origin, this
// frame last, every one with this frame's size, each a step (10 pixels at 96 dpi plus
// the caption height) right of and below the one before; a window that would come
// within 40 pixels of the right edge starts again at the left, one within 40 pixels
// of the bottom starts a new run at the top, the run one step further right.
std::vector<KvWindowMove> CascadeLayout(std::vector<KvArrangedWindow> others, KvWindowHandle own, int width,
                                        int height, const KvWinRect& work, int dpiX, int dpiY, int captionHeight);
// Side by side: by the horizontal centre, equal columns of the whole height.
std::vector<KvWindowMove> SideBySideLayout(std::vector<KvArrangedWindow> windows, const KvWinRect& work);
// One above the other: by the vertical centre, equal rows of the whole width.
std::vector<KvWindowMove> StackedLayout(std::vector<KvArrangedWindow> windows, const KvWinRect& work);
// Tiles: the cells of TileGrid row by row, each taken by the remaining window whose
// centre is nearest to the cell's.
std::vector<KvWindowMove> TileLayout(std::vector<KvArrangedWindow> windows, const KvWinRect& work);
// Nothing at all comes of no window: the three layouts above return no move.
