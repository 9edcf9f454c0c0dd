/*
 * Works out, without drawing, where the large selected item and its shrinking neighbours stand in
 * the band above the list. StripPlaceAt gives size, top and grey by distance from the selection,
 * StillLeft adds up sizes to get a left edge, and ComputeStripItems combines them into a still
 * frame or blends two still layouts for a slide. Nothing is kept between calls, so the caller
 * supplies the tick and the item the slide starts from.
 */
#include "chartable/chartablestrip.h"

#include "framework/screendpi.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The still layout of the square at distance m from the selection.
struct StripPlace {
    int size;
    int top;
    int grey;
};

StripPlace StripPlaceAt(int m, int barHeight, int band)
{
    const int s0 = band * 9 / 10;
    // A band of 100 gives s0 = 90 and d = 9, so distances 0 to 4 get sizes 90, 72, 54, 36 and 18.
    // The top moves down by d while the size shrinks by 2d, which keeps the squares centred on one
    // line.
    const int d = band * 9 / 100;
    return {s0 - 2 * m * d, barHeight + (band - s0) / 2 + m * d, 255 - 25 * m};
}

// Left edges of the still layout for items selected - 4 .. selected + 4.
int StillLeft(int clientWidth, int barHeight, int band, int offset)
{
    const int centre = (clientWidth - StripPlaceAt(0, barHeight, band).size) / 2;
    int x = centre;
    if (offset < 0) {
        for (int m = 1; m <= -offset; ++m)
            x -= StripPlaceAt(m, barHeight, band).size;
    } else {
        for (int m = 0; m < offset; ++m)
            x += StripPlaceAt(m, barHeight, band).size;
    }
    return x;
}

} // namespace

int StripBandHeight(int clientHeight)
{
    return std::max(clientHeight / 8, CScreenDpi::ScaleY(80));
}

std::vector<KvStripItem> ComputeStripItems(int clientWidth, int barHeight, int band, int items, int selected,
                                           int stripIndex, int tick)
{
    std::vector<KvStripItem> out;
    if (selected < 0 || selected >= items || band <= 0)
        return out;
    if (tick <= 0 || tick > kStripTicks) {
        for (int i = std::max(0, selected - kStripNeighbours); i <= std::min(items - 1, selected + kStripNeighbours); ++i) {
            const StripPlace p = StripPlaceAt(std::abs(i - selected), barHeight, band);
            out.push_back({i, StillLeft(clientWidth, barHeight, band, i - selected), p.top, p.size, p.grey});
        }
        return out;
    }
    if (selected == stripIndex || stripIndex < 0)
        return out;
    const bool later = selected > stripIndex;
    const double t = tick / double(kStripTicks);
    const int first = later ? selected - kStripNeighbours : selected - kStripNeighbours + 1;
    const int last = later ? selected + kStripNeighbours - 1 : selected + kStripNeighbours;
    for (int i = std::max(0, first); i <= std::min(items - 1, last); ++i) {
        const int m = std::abs(i - selected);
        // Where the square stood before a move by one item.
        int previous;
        if (later)
            previous = i < selected ? m - 1 : m + 1;
        else
            previous = i > selected ? m - 1 : m + 1;
        const StripPlace now = StripPlaceAt(m, barHeight, band);
        const StripPlace before = StripPlaceAt(previous, barHeight, band);
        const auto lerp = [t](int from, int to) { return from + (to - from) * t; };
        const int xt = StillLeft(clientWidth, barHeight, band, i - selected);
        // At t = 0 this is the left edge the square had before a move by one item, and at t = 1 it
        // is xt, so tick 10 lands exactly on the still layout.
        const double x = later ? xt + now.size * (1 - t) : xt - before.size * (1 - t);
        out.push_back({i, RoundToInt(x), RoundToInt(lerp(before.top, now.top)), RoundToInt(lerp(before.size, now.size)),
                       RoundToInt(lerp(before.grey, now.grey))});
    }
    return out;
}
