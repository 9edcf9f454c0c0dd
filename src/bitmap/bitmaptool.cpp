/*
 * Holds the geometry behind the Shift key and the bit patterns of the brush and eraser stamps. The
 * two Shift helpers return the pointer's position unchanged when Shift is up, so the tools call
 * them for each event. Stamps are rows of bits, one 16-bit word per row.
 */
#include "bitmap/bitmaptool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

QPoint KvBitmapDrawTool::SnapLine(QPoint from, QPoint to, bool shift)
{
    if (!shift)
        return to;
    const int dx = to.x() - from.x(), dy = to.y() - from.y();
    if (dx == 0 || dy == 0)
        return to;
    // Each direction owns a 45 degree sector. From (0, 0), the point (10, 4) lies at 21.8 degrees
    // and becomes (10, 0); (10, 5) lies at 26.6 and goes on to the diagonal below, giving (10,
    // 10).
    const double angle = std::atan2(double(dy), double(dx)) * 180.0 / std::numbers::pi;
    const double a = std::abs(angle);
    if (a < 22.5 || a >= 157.5)
        return {to.x(), from.y()};
    if (a >= 67.5 && a < 112.5)
        return {from.x(), to.y()};
    const int m = std::max(std::abs(dx), std::abs(dy));
    return {from.x() + (dx > 0 ? m : -m), from.y() + (dy > 0 ? m : -m)};
}

QPoint KvBitmapDrawTool::SquareCorner(QPoint to, bool shift) const
{
    if (!shift)
        return to;
    const int dx = to.x() - m_press.x(), dy = to.y() - m_press.y();
    // The shorter side wins, so the square stays within the dragged box: from (0, 0) to (10, -4)
    // the corner is (4, -4).
    const int m = std::min(std::abs(dx), std::abs(dy));
    return {m_press.x() + (dx < 0 ? -m : m), m_press.y() + (dy < 0 ? -m : m)};
}

// --- Stamps ---------------------------------------------------------------------

const std::array<int, 3>& BrushSizes(KvBrushKind kind)
{
    static constexpr std::array<int, 3> kCircle{7, 4, 1}, kSquare{8, 5, 2}, kDiagonal{10, 7, 3};
    switch (kind) {
    case KvBrushKind::Circle:
        return kCircle;
    case KvBrushKind::Square:
        return kSquare;
    default:
        return kDiagonal;
    }
}

KvStamp BrushStamp(KvBrushKind kind, int size)
{
    KvStamp stamp;
    // A row is a 16-bit word, so a wider stamp would lose pixels.
    stamp.size = std::clamp(size, 1, 16);
    const int n = stamp.size;
    switch (kind) {
    case KvBrushKind::Circle:
        if (n == 4) {
            stamp.rows = {0b0110, 0b1111, 0b1111, 0b0110};
        } else if (n == 7) {
            // Rows of 3, 5, 7, 7, 7, 5, 3 centred pixels.
            stamp.rows = {0b0011100, 0b0111110, 0b1111111, 0b1111111, 0b1111111, 0b0111110, 0b0011100};
        } else {
            stamp = KvStamp::Disc(n);
        }
        break;
    case KvBrushKind::Square:
        stamp = KvStamp::Square(n);
        break;
    case KvBrushKind::Rising:   // bottom-left to top-right
        for (int i = 0; i < n; ++i)
            stamp.rows[size_t(i)] = uint16_t(1u << i);
        break;
    case KvBrushKind::Falling:   // top-left to bottom-right
        for (int i = 0; i < n; ++i)
            stamp.rows[size_t(i)] = uint16_t(1u << (n - 1 - i));
        break;
    }
    return stamp;
}

KvStamp EraserStamp(int size) { return KvStamp::Square(size); }
