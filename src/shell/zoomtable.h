#pragma once
// The zoom levels of the view toolbar and the status bar, and the mapping between a
// zoom slider's position and a zoom percentage. A level is a percentage for a font
// of 256 units per em; shown for the current font it is level * 256 / unitsPerEm
// (integers, truncated). The sliders have 10 positions between neighbouring levels.

#include <array>

class KvZoomTable {
public:
    static constexpr std::array<int, 15> kLevels{48, 100, 132, 200, 264, 300, 400, 600, 800,
                                                 1000, 1200, 1600, 2000, 4000, 8000};
    static constexpr int kSliderMax = (int(kLevels.size()) - 1) * 10;   // 140

    // The level converted for a font of that many units per em (0 units counts as 256).
    static int Converted(int level, int unitsPerEm);
    // The percentage of a slider position (rounded half away from zero).
    static int SliderToZoom(int position, int unitsPerEm);
    // The slider position showing a percentage; kSliderMax above the last level.
    static int ZoomToSlider(int zoom, int unitsPerEm);
    // The first converted level above current + 0.001; 0 when none.
    static int NextZoom(double current, int unitsPerEm);
    // The last converted level below current - 0.001; 0 when none.
    static int PrevZoom(double current, int unitsPerEm);
};
