#pragma once
// The band above the character table's list: the selected item drawn large in the
// middle, up to four neighbours on each side growing smaller and darker, and, when the
// selection moves, the strip sliding over ten ticks from where it stood. Plain
// geometry; the window paints it.

#include <vector>

inline constexpr int kStripTicks = 10;        // frames of one slide
inline constexpr int kStripTickMs = 10;       // between two frames
inline constexpr int kStripNeighbours = 4;    // on each side of the selection

// One square of the band.
struct KvStripItem {
    int item = 0;    // the list item drawn
    int x = 0;
    int y = 0;
    int size = 0;
    int grey = 255;  // equal red, green and blue
    bool operator==(const KvStripItem&) const = default;
};

// The band's height for a client height: max(height / 8, 80 pixels at 96 dpi).
int StripBandHeight(int clientHeight);

// The squares of one frame. band: the band's height, barHeight: its top; items: the
// list's item count; selected: the selected item; stripIndex: the item in the middle
// at the last still frame (-1: none); tick 0 a still frame, 1..10 a slide from
// stripIndex towards selected. Nothing without a selection.
std::vector<KvStripItem> ComputeStripItems(int clientWidth, int barHeight, int band, int items, int selected,
                                           int stripIndex, int tick);
