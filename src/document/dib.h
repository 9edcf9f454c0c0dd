#pragma once
// CDib: the program's in-memory picture, a device-independent bitmap held as its
// 40-byte info header, its colour table (always right after the header) and its
// pixel rows. Images from files are checked field by field before anything is
// allocated or indexed; whatever the file's header form (core headers excepted),
// the image held has the plain 40-byte form, so the layout below always holds.
//
// Rows are addressed by their index in the bit array: with a positive height row 0
// is the bottom line, with a negative one the top line. In 1-bit images the leftmost
// pixel is the most significant bit, and black is whichever colour-table entry is the
// darker (IsZeroDark). Geometric operations work on 1-bit images only.
//
// Plain code over byte buffers: no widget is needed to read, write or transform;
// only drawing on a canvas and the bridge to a paintable picture use the GUI layer
// (their definitions are in src/bitmap/dibpainting.cpp, so the core never links them).

#include "geometry/contourtrace.h"
#include "geometry/region.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

class ByteFile;
class KvCanvas;
class QImage;
enum class KvRop3;

#pragma pack(push, 1)
struct BITMAPFILEHEADER {
    uint16_t bfType;
    uint32_t bfSize;
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;
};
struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14 && sizeof(BITMAPINFOHEADER) == 40 && sizeof(RGBQUAD) == 4);

inline constexpr uint16_t kBmpSignature = 0x4D42;   // "BM"
inline constexpr uint32_t BI_RGB = 0;
inline constexpr uint32_t BI_RLE8 = 1;
inline constexpr uint32_t BI_RLE4 = 2;
inline constexpr uint32_t BI_BITFIELDS = 3;

// The message of a BMP image that cannot be read.
QString InvalidBitmapMessage();   // "このビットマップ ファイルは無効です。"

// The median aperture as a setting may hold it, made an odd number from 3 to 9 (the
// range the options dialog allows); anything else would make the filter's window
// larger than the picture or its sample buffer.
int ClampMedianAperture(int aperture);

class CDib {
public:
    CDib() = default;
    // A new image: header and colour table (zeroed) with the bits in one block, the
    // bits uninitialised. Empty when the size is not positive, too large or cannot
    // be allocated.
    CDib(int width, int height, int bitCount);
    ~CDib();
    CDib(const CDib& other);
    CDib& operator=(const CDib& other);
    CDib(CDib&& other) noexcept;
    CDib& operator=(CDib&& other) noexcept;
    void Swap(CDib& other) noexcept;

    void Release();
    bool Copy(const CDib& source);

    // Attaches a packed DIB (header, colour table, bits) of `size` bytes, as
    // clipboard memory arrives. Checked like a file: false (and empty) when the block
    // is not a plain BI_RGB image of 1, 4, 8, 24 or 32 bits that fits the size.
    // owned: the image frees it (with release, or delete[] when none is given).
    bool AttachPackedDib(uint8_t* header, size_t size, bool owned, std::function<void(uint8_t*)> release = {});

    // Reads a BMP file image from the file's position. False with the message (and a
    // message box when show is set) when the file is not a BMP image this program
    // can read: every header field, offset and size is checked first.
    bool ReadBmp(ByteFile& file, QString* message = nullptr, bool show = false);
    // Writes the BMP file image and seeks back to the file's start. A file error is
    // reported and gives false.
    bool WriteBmp(ByteFile& file) const;
    // Writes the image as a 1-bit BMP (colour 0 white, colour 1 black).
    bool WriteMonochromeBmp(ByteFile& file) const;

    bool IsEmpty() const { return m_header == nullptr; }
    const BITMAPINFOHEADER* Header() const { return m_header; }
    BITMAPINFOHEADER* Header() { return m_header; }
    RGBQUAD* ColorTable() { return m_colors; }
    const RGBQUAD* ColorTable() const { return m_colors; }
    uint8_t* Bits() { return m_bits; }
    const uint8_t* Bits() const { return m_bits; }
    int Width() const { return m_header ? m_header->biWidth : 0; }
    int Height() const { return m_header ? m_header->biHeight : 0; }   // signed, as stored
    int AbsHeight() const { return m_header ? (m_header->biHeight < 0 ? -m_header->biHeight : m_header->biHeight) : 0; }
    int BitCount() const { return m_header ? m_header->biBitCount : 0; }
    size_t Stride() const { return m_stride; }
    size_t ImageSize() const { return m_imageSize; }
    int ColorCount() const { return m_colorCount; }

    // The largest pixel block an image read from outside may have; larger ones are
    // refused as damaged. The BMP sizes are 32-bit; the fuzz targets lower it to stay
    // within their memory.
    static inline uint64_t maxImageBytes = 0x7FFFFFFF;

    // Stores (writes the BMP file image) or loads (reads one, the message shown and
    // returned on failure) the image through the file.
    bool Serialize(ByteFile& file, bool storing, QString* message = nullptr);

    // Stretches the whole image over the canvas's logical rectangle from (x, y) to
    // (x + width, y + height) with the raster operation; the image's top line lands
    // at y, so a height against the canvas's y axis turns it upside down. False when
    // the image is empty.
    bool Draw(KvCanvas& canvas, int x, int y, int width, int height, KvRop3 rop) const;
    // Draws the image with an opaque white background where the mask is black and a
    // transparent one elsewhere: the mask goes on as (not mask) or destination, then
    // the image as image and destination. An empty mask leaves just the second step.
    bool DrawMasked(KvCanvas& canvas, const CDib& mask, int x, int y, int width, int height) const;
    // The picture as the display sees it (top line first, 32 bits per pixel).
    QImage ToImage() const;

    // The bridge to a picture painting code draws on with QPainter (1-bit images): a
    // QImage::Format_Mono picture with this image's colour table, row i of which is
    // row i of the bit array. False when the image is not 1-bit.
    bool ToBitmap(QImage& bitmap) const;
    // Takes the picture back: this image must already be 1-bit with the picture's
    // size. A picture with the same colour table is copied bit for bit; any other is
    // read by colour (dark pixels black). False when the sizes or depth differ.
    bool SetFromBitmap(const QImage& bitmap);

    // Palettes have no effect on this platform; kept so callers read as before.
    bool CreatePaletteFromColorTable() { return m_colorCount > 0; }

    // The bits as the tracer reads them (1-bit images; the black bit from the table).
    MonoBitmapView MonoView() const;

    // Pixels of 1-bit images; coordinates are not checked.
    bool IsZeroDark() const;
    bool IsBlack(int x, int row, bool zeroDark) const
    {
        const bool set = (m_bits[size_t(row) * m_stride + size_t(x) / 8] & (0x80 >> (x % 8))) != 0;
        return zeroDark ? !set : set;
    }
    bool IsWhite(int x, int row, bool zeroDark) const { return !IsBlack(x, row, zeroDark); }
    void SetBlack(int x, int row, bool zeroDark) { SetBit(x, row, !zeroDark); }
    void SetWhite(int x, int row, bool zeroDark) { SetBit(x, row, zeroDark); }
    void Clear();
    uint8_t WhiteFillByte() const { return IsZeroDark() ? 0xFF : 0x00; }

    // Whole-image operations (1-bit images; false and unchanged otherwise or when
    // memory runs out).
    bool ScaleWidth(int percent);
    bool ScaleHeight(int percent);
    bool Rotate90();
    bool ShearHorizontal(double degrees);
    bool ShearVertical(double degrees);
    bool ResizeCanvas(int width, int height);
    bool FlipHorizontal();
    bool FlipVertical();
    bool Invert();
    bool MedianFilter(int aperture);
    void SwapMonochromeSense();
    void FloodFillBlack(int x, int row);
    void FloodFillWhite(int x, int row);

    // This image becomes the width x height part of source at (x, y).
    bool CopyRectFrom(const CDib& source, int x, int y, int width, int height);

private:
    void SetBit(int x, int row, bool value)
    {
        uint8_t& b = m_bits[size_t(row) * m_stride + size_t(x) / 8];
        const uint8_t mask = uint8_t(0x80 >> (x % 8));
        b = value ? uint8_t(b | mask) : uint8_t(b & ~mask);
    }
    // Derives stride, image size and colour count from the header.
    void UpdateLayout();
    // Puts a new bits block of the given size (owned) in place of the old one.
    void ReplaceBits(uint8_t* bits, int width, int height);
    bool IsMono() const { return m_header && m_header->biBitCount == 1; }
    void FloodFill(int x, int row, bool toBlack);

    RGBQUAD* m_colors = nullptr;
    uint8_t* m_bits = nullptr;
    BITMAPINFOHEADER* m_header = nullptr;
    std::function<void(uint8_t*)> m_release;   // frees an attached block that is owned
    int m_headerOwnership = 0;                 // 0 borrowed, 1 owned (new[]), 2 owned (release)
    bool m_bitsOwned = false;
    size_t m_imageSize = 0;
    int m_colorCount = 0;
    size_t m_stride = 0;
};

// Copies the source pixels x0 <= x < x1, y0 <= row < y1 to the destination at
// (dx, dy): black stays black; others become white unless transparent. Each image
// keeps its own sense. Pixels outside either image are skipped.
void CopyDibPixels(const CDib& source, CDib& destination, int dx, int dy, int x0, int y0, int x1, int y1,
                   bool transparent);

// The destination becomes the region's bounding box (clamped to the source), white,
// with every pixel black whose source pixel lies in the region and is black. Region
// cells are bit-array coordinates (x, row). False when memory runs out or either
// picture is not one bit per pixel.
bool CopyDibRegion(const CDib& source, CDib& destination, const KvRegion& region);
