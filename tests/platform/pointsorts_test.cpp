// Sorts of point arrays: valid sorts on near ties and NaN, for both point records.

#include "platform/pointsorts.h"

#include "geometry/dbpoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(PointSorts, NeverBreakOnNearTiesOrNaN)
{
    // Values within 1e-11 of each other are "equal": any order among them is right, but
    // the sort must still be a valid sort (a tolerant comparison is not a strict weak order).
    std::vector<tagDBPOINT> points;
    for (int i = 0; i < 200; ++i)
        points.push_back({(i % 7) * 1e-12 + (i % 3), double(i)});
    points.push_back({std::numeric_limits<double>::quiet_NaN(), 0.0});
    SortDBPointsByX(points.data(), qsizetype(points.size()));
    for (size_t i = 1; i + 1 < points.size(); ++i)
        EXPECT_LE(points[i - 1].x, points[i].x);
    EXPECT_TRUE(std::isnan(points.back().x));

    tagDBPOINT guide[] = {{5, 3}, {1, -2}, {0, 7}, {2, 1e-12}, {4, 0}};
    SortDBPointsByY(guide, 5);
    EXPECT_EQ(guide[0].y, -2);
    EXPECT_EQ(guide[4].y, 7);
    EXPECT_LE(guide[1].y, guide[2].y);
    EXPECT_LE(guide[2].y, guide[3].y);

    std::vector<CDBPoint> objects = {{3, 0}, {1, 0}, {2, 0}};
    SortDBPointsByX(objects.data(), 3);
    EXPECT_EQ(objects[0].x, 1);
    EXPECT_EQ(objects[2].x, 3);
    EXPECT_THROW(SortDBPointsByX(guide, -1), InvalidArgumentException);
}
