/*
 * Carries out copying, box growth and undo for one strike's bitmap. The history holds whole
 * bitmaps, not differences, so undo and redo move the index and copy that entry back through
 * SetBitmap, which keeps the byte count in step. Metrics, box and modified flag are not in a
 * snapshot, so undo leaves them alone.
 */
#include "document/embeddedbitmapdata.h"

#include <algorithm>

CEmbeddedBitmapData& CEmbeddedBitmapData::operator=(const CEmbeddedBitmapData& other)
{
    if (this == &other)
        return *this;
    m_metrics = other.m_metrics;
    m_bitmap = other.m_bitmap;
    m_nBitmapSize = other.m_nBitmapSize;
    m_box = other.m_box;
    m_bModified = other.m_bModified;
    m_nHistoryIndex = other.m_nHistoryIndex;
    m_arrHistory = other.m_arrHistory;
    return *this;
}

namespace {

// The rows of a box of `from` laid into the larger box `to`.
std::vector<uint8_t> MovedRows(const std::vector<uint8_t>& rows, const BitmapBox& from, const BitmapBox& to)
{
    std::vector<uint8_t> out(to.Bytes(), 0);
    // A higher top moves rows down, a left edge further out moves columns right: with left going
    // from 0 to -2, column 0 lands in column 2.
    const int down = to.top - from.top, right = from.left - to.left;
    const int fromRowBytes = from.RowBytes(), toRowBytes = to.RowBytes();
    for (int r = 0; r < from.height; ++r) {
        for (int c = 0; c < from.width; ++c) {
            const size_t at = size_t(r) * size_t(fromRowBytes) + size_t(c / 8);
            if (at >= rows.size() || !(rows[at] & (0x80 >> (c % 8))))
                continue;
            const int y = r + down, x = c + right;
            if (y >= 0 && y < to.height && x >= 0 && x < to.width)
                out[size_t(y) * size_t(toRowBytes) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
    }
    return out;
}

} // namespace

void CEmbeddedBitmapData::GrowBox(const BitmapBox& other)
{
    const BitmapBox to = UnionOf(m_box, other);
    if (to == m_box)
        return;
    if (!m_bitmap.empty())
        SetBitmap(MovedRows(m_bitmap, m_box, to));
    for (CByteArray2& snapshot : m_arrHistory)
        snapshot = MovedRows(snapshot, m_box, to);
    // Set last, because the moves above still need the old box.
    m_box = to;
}

void CEmbeddedBitmapData::ResetHistory()
{
    m_arrHistory.assign(1, m_bitmap);
    m_nHistoryIndex = 0;
}

void CEmbeddedBitmapData::PushHistory()
{
    // With four entries and the index at 1, two are kept and the new one lands at index 2.
    if (m_nHistoryIndex + 1 >= 0 && size_t(m_nHistoryIndex + 1) < m_arrHistory.size())
        m_arrHistory.resize(size_t(m_nHistoryIndex + 1));
    m_arrHistory.push_back(m_bitmap);
    m_nHistoryIndex = int32_t(m_arrHistory.size()) - 1;
}

void CEmbeddedBitmapData::Undo()
{
    if (m_nHistoryIndex < 1 || size_t(m_nHistoryIndex) > m_arrHistory.size())
        return;
    --m_nHistoryIndex;
    SetBitmap(m_arrHistory[size_t(m_nHistoryIndex)]);
}

void CEmbeddedBitmapData::Redo()
{
    // Signed arithmetic, since size() - 1 on an empty history would wrap instead of giving -1.
    if (m_nHistoryIndex < -1 || int64_t(m_nHistoryIndex) >= int64_t(m_arrHistory.size()) - 1)
        return;
    ++m_nHistoryIndex;
    SetBitmap(m_arrHistory[size_t(m_nHistoryIndex)]);
}
