#pragma once
// The embedded bitmaps of one glyph as the editor holds them: one bitmap per strike
// with its big glyph metrics, a modified flag and an undo history of bitmap
// snapshots.
//
// The bitmap is the glyph's box in the strike (BitmapBox): the strike's square of
// ppem x ppem pixels, grown where the glyph's image reaches past it, as rows of
// (width + 7) / 8 bytes, top row first, the leftmost pixel in the most significant
// bit, a set bit for ink. The box is fixed when the bitmap is read, so that every
// snapshot of the history has the same rows.

#include "document/valuetypes.h"
#include "fontfile/ebdttable.h"

#include <array>
#include <cstdint>
#include <vector>

class CEmbeddedBitmapData {
public:
    CEmbeddedBitmapData() = default;
    virtual ~CEmbeddedBitmapData() = default;
    CEmbeddedBitmapData(const CEmbeddedBitmapData& other) { *this = other; }
    // Copies the metrics, the bitmap (none when the other has none), the modified
    // flag, the history index and the whole history.
    CEmbeddedBitmapData& operator=(const CEmbeddedBitmapData& other);

    // The history becomes one snapshot of the current bitmap, at index 0.
    void ResetHistory();
    // Drops the entries after the index, appends a snapshot of the current bitmap and
    // moves the index to it. The history has no limit.
    void PushHistory();
    // Back (forward) by one entry, the bitmap becoming a copy of it; nothing at the
    // first (last) entry.
    void Undo();
    void Redo();

    // Grows the box to hold `other` as well, the bitmap and every snapshot of the
    // history moved with it, so that each pixel keeps its place from the origin.
    void GrowBox(const BitmapBox& other);

    // Installs a new bitmap (the old one is dropped).
    void SetBitmap(std::vector<uint8_t> bytes)
    {
        m_bitmap = std::move(bytes);
        m_nBitmapSize = int32_t(m_bitmap.size());
    }
    // The bitmap bytes; null when there is none.
    const uint8_t* Bits() const { return m_bitmap.empty() ? nullptr : m_bitmap.data(); }
    uint8_t* Bits() { return m_bitmap.empty() ? nullptr : m_bitmap.data(); }
    const std::vector<uint8_t>& Bitmap() const { return m_bitmap; }

    int32_t m_bModified = 0;                // the bitmap or its metrics changed since read
    std::vector<CByteArray2> m_arrHistory;  // bitmap snapshots
    int32_t m_nHistoryIndex = -1;           // the entry the bitmap equals; -1 when empty
    std::array<uint8_t, 8> m_metrics{};     // big glyph metrics: height, width, horiBearingX, horiBearingY, horiAdvance, vertBearingX, vertBearingY, vertAdvance
    int32_t m_nBitmapSize = 0;              // bytes of the bitmap
    BitmapBox m_box;                         // where the bitmap lies around the origin

private:
    std::vector<uint8_t> m_bitmap;
};

class CEmbeddedBitmapCharData {
public:
    CEmbeddedBitmapCharData() = default;
    virtual ~CEmbeddedBitmapCharData() = default;
    CEmbeddedBitmapCharData(const CEmbeddedBitmapCharData&) = default;
    CEmbeddedBitmapCharData& operator=(const CEmbeddedBitmapCharData&) = default;

    int32_t m_nGlyph = -1;                        // compared as a 16-bit glyph index
    int32_t m_nCode = 0;                          // the Unicode value the record was made for
    std::vector<CEmbeddedBitmapData> m_arrStrikes;   // one per strike, in strike order
};
