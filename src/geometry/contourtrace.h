#pragma once
// Pixel contours of a one-bit picture: the boundary of every black region, followed
// pixel by pixel through an eight-neighbourhood. Each contour is a closed run of
// CGlyphPoint (x, y = the row of the bit array) with the contour start and end flags.
// The picture is read through a plain view of its bits, so the tracer needs no
// image class and no Qt.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/glyphpoint.h"

// The most pixels a picture may have to be read or traced: far above anything a
// glyph needs, and low enough that what a few header bytes declare cannot take the
// machine's memory (a trace holds two bytes a pixel, a colour picture three).
inline constexpr uint64_t kMaxImagePixels = uint64_t(64) << 20;

// A one-bit picture as the tracer reads it. Pixel (x, row) is bit 0x80 >> (x % 8) of
// byte x / 8 of row `row`, the row starting at bits + row * stride. blackBit is the
// bit value that means black. Rows count as the bit array does (row 0 first).
struct MonoBitmapView {
    const uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;   // rows in the bit array (positive)
    size_t stride = 0;
    int blackBit = 1;

    bool IsBlack(int x, int row) const
    {
        const int bit = (bits[size_t(row) * stride + size_t(x) / 8] >> (7 - x % 8)) & 1;
        return bit == blackBit;
    }
};

// Told every boundary step while a trace runs (the bitmap editor draws the step).
class ITraceObserver {
public:
    virtual ~ITraceObserver() = default;
    virtual void DrawTraceStep(int fromX, int fromRow, int toX, int toRow) = 0;
};

// The neighbourhood mask of a pixel: which of its eight neighbours are black, plus
// the tracer's own marks.
inline constexpr uint16_t kMaskSelf = 0x001;
inline constexpr uint16_t kMaskBelow = 0x002;        // (x, row - 1)
inline constexpr uint16_t kMaskBelowRight = 0x004;   // (x + 1, row - 1)
inline constexpr uint16_t kMaskRight = 0x008;        // (x + 1, row)
inline constexpr uint16_t kMaskAboveRight = 0x010;   // (x + 1, row + 1)
inline constexpr uint16_t kMaskAbove = 0x020;        // (x, row + 1)
inline constexpr uint16_t kMaskAboveLeft = 0x040;    // (x - 1, row + 1)
inline constexpr uint16_t kMaskLeft = 0x080;         // (x - 1, row)
inline constexpr uint16_t kMaskBelowLeft = 0x100;    // (x - 1, row - 1)
inline constexpr uint16_t kMaskVisited = 0x200;
inline constexpr uint16_t kMaskStart = 0x400;

class CFontBmpInfo {
public:
    // Traces the picture: every black region's boundary becomes a contour. With
    // progress on, pump() runs every 100 boundary steps (a cancel button can act
    // there through RequestCancel). False when cancelled or when the masks cannot be
    // allocated; the kept contours are valid only after true.
    bool TraceContours(const MonoBitmapView& picture, bool progress, const std::function<void()>& pump = {});

    // Stops a running trace at its next step. TraceContours clears the request.
    void RequestCancel() { m_cancel = true; }
    bool IsCancelled() const { return m_cancel; }

    void SetObserver(ITraceObserver* observer) { m_observer = observer; }

    // Contours of at least 3 points, and every contour traced.
    const std::vector<CGlyphPoint>& KeptContours() const { return m_kept; }
    const std::vector<CGlyphPoint>& RawContours() const { return m_raw; }
    void ClearRawContours() { m_raw.clear(); }
    // Frees all but the kept contours (the pixel planes and the raw contours) once a
    // trace is done, for a caller that goes on with the kept contours alone: what it
    // does next then reuses that memory instead of touching fresh pages. There is no
    // Mask() to ask afterwards, until the next trace.
    void KeepOnlyKeptContours();

    // The steps of a trace, public so that each can be checked on its own.
    // The picture's black pixels as bit rows; false when they cannot be allocated.
    bool BuildNeighbourMasks(const MonoBitmapView& picture);
    // The next pixel from which a boundary starts (index row * width + x), or -1.
    int64_t FindStartPixel();
    // One step from the pixel in the given state; the new pixel's index, or -1 when
    // there is no way on. The state becomes the direction taken (1..8).
    int64_t NextBoundaryStep(int64_t pixel, int& state) const;
    void TraceAllContours(bool progress, const std::function<void()>& pump);
    void DropShortContours();

    // The neighbourhood mask of a pixel with the tracer's marks.
    uint16_t Mask(int x, int row) const;

private:
    // Bit rows with a white border of one pixel on every side, so that the eight
    // neighbours of any pixel are read without a bounds check: pixel (x, row) is bit
    // (x + 1) % 64 of word (x + 1) / 64 of padded row row + 1.
    using Word = uint64_t;
    static constexpr int kWordBits = 64;
    size_t PaddedBit(int64_t pixel) const
    {
        const int64_t row = pixel / m_width;
        const int64_t x = pixel - row * m_width;
        return size_t(row + 1) * m_rowWords * kWordBits + size_t(x + 1);
    }
    static bool TestBit(const std::vector<Word>& plane, size_t bit)
    {
        return (plane[bit / kWordBits] >> (bit % kWordBits)) & 1;
    }
    static void SetBit(std::vector<Word>& plane, size_t bit) { plane[bit / kWordBits] |= Word(1) << (bit % kWordBits); }
    // The eight-neighbour mask (no marks) of the pixel at a padded bit.
    uint16_t NeighbourMask(size_t bit) const;
    // Where a step from the pixel in the given state leads, without moving.
    int NextDirection(uint16_t mask, int state) const;
    int64_t Neighbour(int64_t pixel, int direction) const;

    std::vector<CGlyphPoint> m_kept;
    std::vector<CGlyphPoint> m_raw;
    // Three planes of the same padded layout: the black pixels, the pixels a trace
    // has passed (or the start search has looked at), and the pixels a contour
    // started from. Kept between traces, so a second trace reuses their memory.
    std::vector<Word> m_black;
    std::vector<Word> m_visited;
    std::vector<Word> m_starts;
    size_t m_rowWords = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_cancel = false;
    ITraceObserver* m_observer = nullptr;
    int64_t m_scan = 0;   // the start search never goes back
};
