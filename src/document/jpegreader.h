#pragma once
// CJPEG: a JPEG file decoded through libjpeg (the 6b interface) into bottom-up rows
// of 24-bit pixels (blue, green, red), handed on as a BMP image. A decoder error
// ends the read with false, never the program.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

class ByteFile;

class CJPEG {
public:
    CJPEG() = default;
    virtual ~CJPEG() = default;

    // Decodes the whole file (opened "rb" by the caller, who closes it). Grey images
    // give equal blue, green and red; CMYK images (Adobe's inverted form included)
    // are converted to RGB. False when the decoder reports an error or the picture
    // is too large to hold.
    bool Read(FILE* file);
    // The last Read was refused for the picture's size (more pixels than a picture
    // may have, or a buffer beyond maxPixelBytes), not for damage.
    bool TooLarge() const { return m_bTooLarge; }
    // Writes the pixels as a 24-bit BMP image and seeks back to the file's start.
    bool WriteBmp(ByteFile& file) const;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    size_t Stride() const { return (size_t(m_width) * 3 + 3) & ~size_t(3); }
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }

    // The largest pixel buffer a picture may take; larger pictures are refused. The
    // BMP sizes are 32-bit; the fuzz targets lower it to stay within their memory.
    static inline uint64_t maxPixelBytes = 0x7FFFFFFF;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;   // bottom-up rows, Stride() bytes each, padding 0
    bool m_bTooLarge = false;
};
