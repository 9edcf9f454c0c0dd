#pragma once
// CPNG: a PNG file decoded through libpng into bottom-up rows of 24-bit pixels
// (blue, green, red), handed on as a BMP image. Every PNG form becomes that layout:
// palettes and grey are expanded, 16-bit samples reduced to 8 bits, alpha and
// transparency dropped (colours kept, nothing blended). A decoder error or a short
// file ends the read with false, never the program.

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteFile;

class CPNG {
public:
    CPNG() = default;
    virtual ~CPNG() = default;

    // Seeks to the start and tests the 8-byte PNG signature.
    static bool IsPng(ByteFile& file);
    // Decodes the whole file from its start.
    bool Read(ByteFile& file);
    // The last Read was refused for the picture's size (a side longer than a picture
    // may have, more pixels, or a buffer beyond maxPixelBytes), not for damage.
    bool TooLarge() const { return m_bTooLarge; }
    // Writes the pixels as a 24-bit BMP image and seeks back to the file's start.
    bool WriteBmp(ByteFile& file) const;

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    // Bytes per buffer row: 3 x width rounded up to an even count.
    size_t RowBytes() const { return size_t(m_width) * 3 + (m_width % 2); }
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }

    // The largest pixel buffer a picture may take; larger pictures are refused. The
    // BMP sizes are 32-bit; the fuzz targets lower it to stay within their memory.
    static inline uint64_t maxPixelBytes = 0x7FFFFFFF;

private:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::vector<uint8_t> m_pixels;   // bottom-up rows of RowBytes(), filled with 0xFF first
    bool m_bTooLarge = false;
};
