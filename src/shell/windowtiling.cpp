/*
 * Computes target rectangles for a set of windows and returns them as moves; nothing is moved here
 * and no state is kept between calls. Three of the layouts order the windows once through
 * SortedBy, by a key taken from their centres, and hand out positions in that order. TileLayout
 * takes its cell counts from TileGrid and sorts the remaining windows afresh for each cell.
 */
#include "shell/windowtiling.h"

#include "framework/screendpi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The truncated length of (dx, dy), the key the layouts sort by.
int Distance(int dx, int dy)
{
    // Summing the squares as doubles keeps large differences from overflowing an int. Truncation
    // makes close distances tie: (1, 1) and (1, 0) both give 1.
    return int(std::sqrt(double(dx) * dx + double(dy) * dy));
}

struct Keyed {
    KvArrangedWindow window;
    int key = 0;
};

// A window with unknown placement gets key 0, so it comes before positive keys but after the
// negative ones that centres left of or above the origin can give.
std::vector<Keyed> SortedBy(const std::vector<KvArrangedWindow>& windows, int (*key)(const KvWinRect&))
{
    std::vector<Keyed> keyed;
    for (const KvArrangedWindow& w : windows)
        keyed.push_back({w, w.placementKnown ? key(w.normal) : 0});
    // Equal keys keep the order the instances were found in.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    return keyed;
}

}   // namespace

KvTileGrid TileGrid(int count, const KvWinRect& work)
{
    if (count <= 0)
        return {};
    const int k = int(std::sqrt(double(count)));
    if (k * k == count)
        return {k, k};
    // On a landscape area 5 windows give k = 2 and 3 columns by 2 rows; 7 windows exceed 3 * 2 and
    // get 3 by 3.
    if ((k + 1) * k < count)
        return {k + 1, k + 1};
    if (work.Width() < work.Height())
        return {k, k + 1};
    return {k + 1, k};
}

std::vector<KvWindowMove> CascadeLayout(std::vector<KvArrangedWindow> others, KvWindowHandle own, int width,
                                        int height, const KvWinRect& work, int dpiX, int dpiY, int captionHeight)
{
    std::vector<KvWindowHandle> order;
    for (const Keyed& k : SortedBy(others, [](const KvWinRect& r) { return Distance(r.CentreX(), r.CentreY()); }))
        order.push_back(k.window.window);
    order.push_back(own);

    // One step serves both axes. At 96 dpi with a caption of 20 it is 30, so on a 1000 by 700 area
    // at (0, 0) x wraps on reaching 960 and y on reaching 660.
    const int step = MulDiv(10, dpiY, 96) + captionHeight;
    const int marginX = MulDiv(40, dpiX, 96);
    const int marginY = MulDiv(40, dpiY, 96);
    std::vector<KvWindowMove> moves;
    int x = work.left, y = work.top, run = 0;
    for (KvWindowHandle window : order) {
        moves.push_back({window, KvWinRect::FromSize(x, y, width, height)});
        x += step;
        y += step;
        if (x + marginX >= work.right)
            x = work.left;
        // Tested after the right edge, so when both limits are met the new run decides x.
        if (y + marginY >= work.bottom) {
            run += step;
            x = work.left + run;
            y = work.top;
        }
    }
    return moves;
}

std::vector<KvWindowMove> SideBySideLayout(std::vector<KvArrangedWindow> windows, const KvWinRect& work)
{
    std::vector<KvWindowMove> moves;
    const int n = int(windows.size());
    if (n == 0)
        return moves;
    // The remainder is dropped: 1000 pixels for 3 windows give columns of 333 at 0, 333 and 666,
    // with one pixel left over.
    const int w = std::abs(work.Width() / n);
    const int h = std::abs(work.Height());
    int i = 0;
    for (const Keyed& k : SortedBy(windows, [](const KvWinRect& r) { return r.CentreX(); }))
        moves.push_back({k.window.window, KvWinRect::FromSize(work.left + i++ * w, work.top, w, h)});
    return moves;
}

std::vector<KvWindowMove> StackedLayout(std::vector<KvArrangedWindow> windows, const KvWinRect& work)
{
    std::vector<KvWindowMove> moves;
    const int n = int(windows.size());
    if (n == 0)
        return moves;
    const int w = std::abs(work.Width());
    const int h = std::abs(work.Height() / n);
    int i = 0;
    for (const Keyed& k : SortedBy(windows, [](const KvWinRect& r) { return r.CentreY(); }))
        moves.push_back({k.window.window, KvWinRect::FromSize(work.left, work.top + i++ * h, w, h)});
    return moves;
}

std::vector<KvWindowMove> TileLayout(std::vector<KvArrangedWindow> windows, const KvWinRect& work)
{
    std::vector<KvWindowMove> moves;
    const KvTileGrid grid = TileGrid(int(windows.size()), work);
    if (grid.columns == 0)
        return moves;
    const int cw = std::abs(work.Width() / grid.columns);
    const int ch = std::abs(work.Height() / grid.rows);
    std::vector<Keyed> remaining;
    for (const KvArrangedWindow& w : windows)
        remaining.push_back({w, 0});
    for (int r = 0; r < grid.rows && !remaining.empty(); ++r) {
        for (int c = 0; c < grid.columns && !remaining.empty(); ++c) {
            const int x = work.left + c * cw;
            const int y = work.top + r * ch;
            const int cx = x + cw / 2, cy = y + ch / 2;
            // A window whose placement cannot be read keeps the key it had.
            for (Keyed& k : remaining) {
                if (k.window.placementKnown)
                    k.key = Distance(k.window.normal.CentreX() - cx, k.window.normal.CentreY() - cy);
            }
            // The nearest window takes the cell and leaves the list, so earlier cells choose
            // first. A window still at key 0 goes ahead of those at a distance of 1 or more.
            std::stable_sort(remaining.begin(), remaining.end(),
                             [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
            moves.push_back({remaining.front().window.window, KvWinRect::FromSize(x, y, cw, ch)});
            remaining.erase(remaining.begin());
        }
    }
    return moves;
}
