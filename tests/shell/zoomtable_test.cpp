// The zoom levels and the slider mapping, for fonts of common and very large ems.

#include "shell/zoomtable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ZoomTable, SliderAndLevelsAgreeForCommonAndLargeEms)
{
    for (const int em : {1000, 2048, 16384}) {
        SCOPED_TRACE(em);
        for (size_t i = 0; i < KvZoomTable::kLevels.size(); ++i) {
            const int z = KvZoomTable::Converted(KvZoomTable::kLevels[i], em);
            // Each level's slider stop shows that level; the level maps back to a
            // position no further than its own stop.
            EXPECT_EQ(KvZoomTable::SliderToZoom(int(i) * 10, em),
                      int(std::lround(KvZoomTable::kLevels[i] * 256.0 / em)));
            const int position = KvZoomTable::ZoomToSlider(z, em);
            EXPECT_GE(position, 0);
            EXPECT_LE(position, int(i) * 10);
        }
        EXPECT_EQ(KvZoomTable::ZoomToSlider(1'000'000, em), KvZoomTable::kSliderMax);
    }
    // 1000 units: the levels shown are 12, 25, 33, 51, ...; 20% lies within the first
    // interval.
    EXPECT_EQ(KvZoomTable::Converted(48, 1000), 12);
    EXPECT_EQ(KvZoomTable::ZoomToSlider(12, 1000), 0);
    EXPECT_EQ(KvZoomTable::ZoomToSlider(20, 1000), 6);
    EXPECT_EQ(KvZoomTable::ZoomToSlider(25, 1000), 10);
    EXPECT_EQ(KvZoomTable::SliderToZoom(140, 2048), 1000);
    // 16384 units: 100 and 132 both convert to 2; no division by zero.
    EXPECT_EQ(KvZoomTable::ZoomToSlider(2, 16384), 20);
    EXPECT_EQ(KvZoomTable::ZoomToSlider(1, 16384), 10);
}

TEST(ZoomTable, NextAndPreviousLevel)
{
    EXPECT_EQ(KvZoomTable::NextZoom(100, 256), 132);
    EXPECT_EQ(KvZoomTable::NextZoom(8000, 256), 0);
    EXPECT_EQ(KvZoomTable::PrevZoom(100, 256), 48);
    EXPECT_EQ(KvZoomTable::PrevZoom(48, 256), 0);
    EXPECT_EQ(KvZoomTable::NextZoom(12.5, 1000), 25);
}

} // namespace
