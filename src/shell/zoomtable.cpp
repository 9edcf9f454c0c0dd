/*
 * Converts between zoom percentages, slider positions and the fixed levels, scaled by the font's
 * units per em. Em stands in front of the divisions so that a missing size cannot divide by zero.
 * The level searches rely on kLevels being in ascending order.
 */
#include "shell/zoomtable.h"

#include <algorithm>
#include <cmath>

namespace {

int Em(int unitsPerEm) { return unitsPerEm > 0 ? unitsPerEm : 256; }

} // namespace

int KvZoomTable::Converted(int level, int unitsPerEm)
{
    return level * 256 / Em(unitsPerEm);
}

int KvZoomTable::SliderToZoom(int position, int unitsPerEm)
{
    position = std::clamp(position, 0, kSliderMax);
    // Position 25 lies halfway between levels 132 and 200 and gives 166 at 256 units per em. The
    // last position has no upper neighbour and keeps the last level.
    const int i = position / 10;
    double zoom = kLevels.back();
    if (i < int(kLevels.size()) - 1)
        zoom = kLevels[size_t(i)] + (position % 10) * double(kLevels[size_t(i) + 1] - kLevels[size_t(i)]) / 10.0;
    return int(std::lround(zoom * 256.0 / Em(unitsPerEm)));
}

int KvZoomTable::ZoomToSlider(int zoom, int unitsPerEm)
{
    const int em = Em(unitsPerEm);
    for (size_t i = 0; i < kLevels.size(); ++i) {
        if (Converted(kLevels[i], em) < zoom)
            continue;
        if (i == 0)
            return 0;
        const int c = kLevels[i - 1];
        // Above 8192 units per em neighbouring levels can convert to the same value;
        // the zoom then stands at the upper level of the interval.
        const int span = ((kLevels[i] - c) * 256) / em;
        if (span == 0)
            return int(i) * 10;
        // Truncation can overshoot the interval: at 2048 units per em a zoom of 25 gives (25 - 16)
        // * 10 / 8 + 20 = 31, which the clamp brings back to 30.
        const int position = (zoom - c * 256 / em) * 10 / span + int(i) * 10 - 10;
        return std::clamp(position, int(i) * 10 - 10, int(i) * 10);
    }
    return kSliderMax;
}

int KvZoomTable::NextZoom(double current, int unitsPerEm)
{
    for (const int level : kLevels) {
        const int z = Converted(level, unitsPerEm);
        // The tolerance keeps a current zoom with a tiny rounding error from finding its own level
        // again.
        if (z > current + 0.001)
            return z;
    }
    return 0;
}

int KvZoomTable::PrevZoom(double current, int unitsPerEm)
{
    for (auto it = kLevels.rbegin(); it != kLevels.rend(); ++it) {
        const int z = Converted(*it, unitsPerEm);
        if (z < current - 0.001)
            return z;
    }
    return 0;
}
