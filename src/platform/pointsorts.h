#pragma once
// Sorts of point arrays by x or by y, for any record with double x and y
// (tagDBPOINT, CDBPoint). They hold no state.

#include "platform/exceptions.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kvdetail {
// A strict weak order on doubles that puts NaN last, so a NaN can never break a sort.
inline bool LessWithNaNLast(double a, double b)
{
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}
template <typename Point>
void CheckPointArray(const Point* points, qsizetype count)
{
    if (count < 0 || (points == nullptr && count > 0))
        throw InvalidArgumentException(QStringLiteral("point array of %1 elements").arg(count));
}

// Sorts by a (primary, secondary) pair of coordinates, NaN last in each.
template <typename Point, typename Coordinates>
void SortPointsBy(Point* points, qsizetype count, Coordinates coordinates)
{
    CheckPointArray(points, count);
    std::sort(points, points + count, [&](const Point& a, const Point& b) {
        const auto [a1, a2] = coordinates(a);
        const auto [b1, b2] = coordinates(b);
        if (LessWithNaNLast(a1, b1) || LessWithNaNLast(b1, a1))
            return LessWithNaNLast(a1, b1);
        return LessWithNaNLast(a2, b2);
    });
}
} // namespace kvdetail

// Sorts count points by x, or by y. Two coordinates closer than 1e-11 count as equal
// for the order; the sort runs on the exact values (ties broken by the other
// coordinate), which is one of the orders that tolerance allows and, unlike a
// tolerant comparison, a strict weak order.
template <typename Point>
void SortDBPointsByX(Point* points, qsizetype count)
{
    kvdetail::SortPointsBy(points, count, [](const Point& p) { return std::pair<double, double>(p.x, p.y); });
}

template <typename Point>
void SortDBPointsByY(Point* points, qsizetype count)
{
    kvdetail::SortPointsBy(points, count, [](const Point& p) { return std::pair<double, double>(p.y, p.x); });
}
