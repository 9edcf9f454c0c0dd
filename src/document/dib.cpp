/*
 * Keeps a device-independent bitmap in memory, reads and writes it as BMP, and edits two-colour
 * images pixel by pixel. Foreign bytes pass through CheckDib, which fills a DibLayout;
 * BuildFromLayout turns that into a plain image with a 40-byte header, while AttachPackedDib can
 * also adopt a caller's block in place. Header, colour table and pixels may share one block or lie
 * in two, and the ownership fields tell Release what to free. Edits that change the size fill a
 * new pixel block and hand it to ReplaceBits, which frees the old one and has UpdateLayout
 * recompute stride, size and colour count. Rows are handled in storage order, and which bit value
 * means black depends on the colour table, so drawing code asks IsZeroDark first.
 */
#include "document/dib.h"

#include "document/imagerefusal.h"

#include "platform/bytefile.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/numbers.h"
#include "platform/refusalcause.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

static_assert(std::endian::native == std::endian::little, "BMP records are read in place");

namespace {

// The largest pixel block an image may have: the sizes of the file format are 32-bit.
constexpr uint64_t kMaxImageBytes = 0x7FFFFFFF;

// Rows are padded to a multiple of 4 bytes. A 1-bit row of 33 pixels gives (33 + 31) / 32 = 2
// units, so 8 bytes; a 24-bit row of 10 pixels gives (240 + 31) / 32 = 8 units, so 32 bytes. The
// 64-bit width keeps the product from overflowing for any int width.
uint64_t StrideFor(int64_t width, int bitCount) { return uint64_t((width * bitCount + 31) / 32) * 4; }

// 2, 16 or 256 entries for 1, 4 or 8 bits. Deeper images get 0, which callers take to mean that no
// colour table is needed.
int FullColorCount(int bitCount) { return bitCount <= 8 ? 1 << bitCount : 0; }

uint8_t* Allocate(uint64_t bytes)
{
    // The extra 4096 bytes leave room for a header and a 256-colour table (40 + 1024 bytes) in
    // front of a pixel block of the largest size. Too large a request and a failed allocation both
    // come back as null, so callers have one case to test.
    if (bytes > kMaxImageBytes + 4096)
        return nullptr;
    return new (std::nothrow) uint8_t[size_t(std::max<uint64_t>(bytes, 1))];
}

// One channel of a bit-field pixel, scaled to 8 bits.
uint8_t FieldValue(uint32_t pixel, uint32_t mask)
{
    // A channel without a mask must leave here: countr_zero would give 32, an undefined shift for
    // a 32-bit value, and the scale below would divide by zero.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    // Adding max / 2 rounds to the nearest value. With mask 0x03E0 the shift is 5 and max is 31,
    // so a field of 16 becomes (16 * 255 + 15) / 31 = 132, and a full field of 31 becomes exactly
    // 255.
    return uint8_t((((pixel & mask) >> shift) * 255u + max / 2) / max);
}

// A checked description of a DIB found in bytes: where its colour table and bits
// are and how to read them.
struct DibLayout {
    BITMAPINFOHEADER info{};
    int absHeight = 0;
    int fileColors = 0;   // colour-table entries present
    // Points into the block given to CheckDib, so that block has to stay alive until
    // BuildFromLayout has copied the colours.
    const uint8_t* table = nullptr;
    uint64_t stride = 0;
    uint64_t imageBytes = 0;
    uint32_t masks[3] = {0, 0, 0};   // red, green, blue for bit fields
    bool bitfields = false;
    bool rle = false;                // run-length encoded (8 or 4 bits, bottom-up)
    uint64_t encodedBytes = 0;       // bytes of run-length data
    bool tooLarge = false;           // refused for its size, not for damage
};

// Expands run-length data (BI_RLE8, BI_RLE4) into plain rows; pixels the data never
// reaches stay colour 0, runs beyond the width are cut.
void DecodeRunLength(const uint8_t* src, size_t n, bool four, int width, int height, uint8_t* dst, size_t stride)
{
    int64_t x = 0, y = 0;
    // Writes one pixel and moves on. The position advances even when the pixel falls outside the
    // picture, so an overlong run is cut without wrapping into the next row. With 4 bits, an even
    // x takes the high half of the byte and the other half is kept.
    auto put = [&](int value) {
        if (x < width && y < height) {
            uint8_t* row = dst + size_t(y) * stride;
            if (four) {
                uint8_t& b = row[size_t(x) / 2];
                b = x % 2 ? uint8_t((b & 0xF0) | (value & 0x0F)) : uint8_t((b & 0x0F) | (value << 4));
            } else {
                row[size_t(x)] = uint8_t(value);
            }
        }
        ++x;
    };
    size_t i = 0;
    // Each step needs a pair of bytes, so a stray last byte ends the picture. Reaching the row
    // limit ends it too, even if data remains.
    while (i + 1 < n && y < height) {
        const int count = src[i], value = src[i + 1];
        i += 2;
        if (count > 0) {
            // A 4-bit run alternates the two halves of its value byte, high half first: count 5
            // with value 0x12 gives 1, 2, 1, 2, 1.
            for (int k = 0; k < count; ++k)
                put(four ? (k % 2 ? value & 0x0F : value >> 4) : value);
        } else if (value == 0) {   // end of line
            x = 0;
            ++y;
        } else if (value == 1) {   // end of picture
            return;
        } else if (value == 2) {   // move
            // The two offsets are unsigned bytes, so a move goes only forward in x and y; that is
            // why put needs no check for negative positions.
            if (i + 1 >= n)
                return;
            x += src[i];
            y += src[i + 1];
            i += 2;
        } else {   // a literal run, padded to a 16-bit boundary
            // Five 4-bit pixels take (5 + 1) / 2 = 3 bytes, and one padding byte then brings the
            // step to 4. A run whose pixels are cut off by the end of the data is dropped whole
            // and decoding stops.
            const size_t bytes = four ? (size_t(value) + 1) / 2 : size_t(value);
            if (i + bytes > n)
                return;
            for (int k = 0; k < value; ++k)
                put(four ? (k % 2 ? src[i + size_t(k) / 2] & 0x0F : src[i + size_t(k) / 2] >> 4) : src[i + size_t(k)]);
            i += bytes + (bytes % 2);
        }
    }
}

// Checks the header block (info header, optional masks, colour table: headerBytes
// bytes) and the bit count against the bytes of bits available. False for anything
// this program cannot read safely.
bool CheckDib(const uint8_t* block, uint64_t headerBytes, uint64_t bitsAvailable, DibLayout& out)
{
    // Guarantees the bytes for the two copies below. The later test of biSize against headerBytes
    // does the same for the longer headers, whose masks are read at offset 40.
    if (headerBytes < sizeof(BITMAPINFOHEADER))
        return false;
    uint32_t biSize = 0;
    std::memcpy(&biSize, block, 4);
    // The 40-byte header and its longer successors (with masks, colour space); the
    // 12-byte core header is not read.
    if (biSize < 40 || biSize > 1024 || biSize > headerBytes)
        return false;
    std::memcpy(&out.info, block, sizeof(BITMAPINFOHEADER));
    const BITMAPINFOHEADER& h = out.info;
    // A negative height marks rows stored top-down and is allowed. INT_MIN is refused because it
    // has no positive counterpart, and absHeight is made by negating the height.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN)
        return false;
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    uint64_t tableAt = biSize;
    if (h.biCompression == BI_BITFIELDS) {
        if (bits != 16 && bits != 32)
            return false;
        out.bitfields = true;
        // The colour table comes after the masks here, so tableAt moves on by 12. A header of 52
        // bytes or more holds the masks within itself, and the table then starts right at biSize.
        if (biSize < 52) {   // the masks follow a 40-byte header
            if (tableAt + 12 > headerBytes)
                return false;
            std::memcpy(out.masks, block + tableAt, 12);
            tableAt += 12;
        } else {
            std::memcpy(out.masks, block + 40, 12);
        }
    } else if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
        // The encoding must match the depth, and a top-down height is refused: run-length rows are
        // numbered from the bottom of the picture.
        if (bits != (h.biCompression == BI_RLE8 ? 8 : 4) || h.biHeight < 0)
            return false;
        out.rle = true;
    } else if (h.biCompression != BI_RGB) {
        return false;   // embedded JPEG and PNG images are not read
    } else if (bits == 16) {
        // Plain 16-bit pixels hold 5 bits each of red, green and blue. Describing them as bit
        // fields lets BuildFromLayout convert them to 24 bits by the same path as pictures that
        // bring their own masks.
        out.masks[0] = 0x7C00;
        out.masks[1] = 0x03E0;
        out.masks[2] = 0x001F;
        out.bitfields = true;
    }
    if (bits <= 8) {
        // Zero in biClrUsed stands for a full table. An 8-bit picture that declares 16 colours
        // needs only 64 table bytes, and one that declares 300 is refused, since the table built
        // later has room for 256.
        const uint32_t full = uint32_t(FullColorCount(bits));
        if (h.biClrUsed > full)
            return false;
        const uint32_t count = h.biClrUsed ? h.biClrUsed : full;
        if (tableAt + uint64_t(count) * 4 > headerBytes)
            return false;
        out.fileColors = int(count);
        out.table = block + tableAt;
    }
    out.absHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Raised before the two size tests and lowered after them, so that a refusal by either one
    // leaves it set and ReadBmp can add the cause to its message. Refusals before this point keep
    // it false.
    out.tooLarge = true;
    if (uint64_t(h.biWidth) * uint64_t(out.absHeight) > kMaxImagePixels)
        return false;
    out.stride = StrideFor(h.biWidth, bits);
    out.imageBytes = out.stride * uint64_t(out.absHeight);
    if (out.stride > CDib::maxImageBytes || out.imageBytes > CDib::maxImageBytes)
        return false;
    out.tooLarge = false;
    if (out.rle) {
        // The declared size counts only when it is non-zero and smaller than what is there;
        // otherwise the data is taken to run to the end of the available bytes. The decoder stops
        // by itself at the end-of-picture code.
        out.encodedBytes = h.biSizeImage && h.biSizeImage < bitsAvailable ? h.biSizeImage : bitsAvailable;
        return true;
    }
    // Uncompressed rows must be present in full, since BuildFromLayout reads imageBytes from the
    // bits without a further check.
    return out.imageBytes <= bitsAvailable;
}

} // namespace

QString InvalidBitmapMessage() { return QStringLiteral("このビットマップ ファイルは無効です。"); }

int ClampMedianAperture(int aperture)
{
    // The range comes first, then an even value drops to the odd one below: 2 becomes 3, 8 becomes
    // 7 and 20 becomes 9. MedianFilter refuses even apertures, because its window needs a centre
    // pixel.
    aperture = std::clamp(aperture, 3, 9);
    return aperture % 2 ? aperture : aperture - 1;
}

// ---- Construction and ownership ----

CDib::CDib(int width, int height, int bitCount)
{
    // A constructor cannot return a failure, so bad sizes and a failed allocation leave the image
    // empty. Callers have to test IsEmpty before they touch the pixels.
    if (width <= 0 || height == 0 || height == INT_MIN || bitCount <= 0 || bitCount > 32)
        return;
    const uint64_t stride = StrideFor(width, bitCount);
    const uint64_t absHeight = uint64_t(height < 0 ? -int64_t(height) : height);
    if (stride * absHeight > kMaxImageBytes)
        return;
    const int colors = FullColorCount(bitCount);
    const uint64_t headerBytes = sizeof(BITMAPINFOHEADER) + uint64_t(colors) * 4;
    // Header, colour table and pixels share one block. That is why m_bitsOwned is false further
    // down: m_bits points into the block and goes away with the header.
    uint8_t* block = Allocate(headerBytes + stride * absHeight);
    if (!block)
        return;
    // Clears the header and colour table only. The pixels hold arbitrary bytes until the caller
    // fills them, as BuildFromLayout and WriteMonochromeBmp do.
    std::memset(block, 0, size_t(headerBytes));
    m_header = reinterpret_cast<BITMAPINFOHEADER*>(block);
    m_header->biSize = 40;
    m_header->biWidth = width;
    m_header->biHeight = height;
    m_header->biPlanes = 1;
    m_header->biBitCount = uint16_t(bitCount);
    m_header->biCompression = BI_RGB;
    m_header->biClrUsed = m_header->biClrImportant = uint32_t(colors);
    m_headerOwnership = 1;
    m_bits = block + headerBytes;
    m_bitsOwned = false;
    // Must follow the width, height and depth above, and come before the next line, because
    // m_imageSize is computed here.
    UpdateLayout();
    m_header->biSizeImage = uint32_t(m_imageSize);
}

CDib::~CDib() { Release(); }

// The result of Copy has nowhere to go here, so running out of memory shows up as an empty image.
// Copy assignment behaves the same way.
CDib::CDib(const CDib& other)
{
    Copy(other);
}

CDib::CDib(CDib&& other) noexcept { Swap(other); }

// Releasing first means that the swap hands the other image an empty state, which its destructor
// can run on without freeing anything twice.
CDib& CDib::operator=(CDib&& other) noexcept
{
    if (this != &other) {
        Release();
        Swap(other);
    }
    return *this;
}

// Pixels, header, release function and ownership flags have to travel together, or one of the two
// images would free memory it doesn't own. A field added to the class needs a line here and a
// reset in Release.
void CDib::Swap(CDib& other) noexcept
{
    std::swap(m_colors, other.m_colors);
    std::swap(m_bits, other.m_bits);
    std::swap(m_header, other.m_header);
    std::swap(m_release, other.m_release);
    std::swap(m_headerOwnership, other.m_headerOwnership);
    std::swap(m_bitsOwned, other.m_bitsOwned);
    std::swap(m_imageSize, other.m_imageSize);
    std::swap(m_colorCount, other.m_colorCount);
    std::swap(m_stride, other.m_stride);
}

CDib& CDib::operator=(const CDib& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

// Ownership 1 is a block this class allocated, 2 is an adopted block that goes to m_release or,
// without one, to delete[], and 0 is a borrowed block that is left alone. Pixels are freed
// separately only when m_bitsOwned is set. The fields are reset afterwards, so a second call does
// nothing.
void CDib::Release()
{
    uint8_t* block = reinterpret_cast<uint8_t*>(m_header);
    if (m_bitsOwned)
        delete[] m_bits;
    if (m_headerOwnership == 1)
        delete[] block;
    else if (m_headerOwnership == 2) {
        if (m_release)
            m_release(block);
        else
            delete[] block;
    }
    m_release = nullptr;
    m_header = nullptr;
    m_colors = nullptr;
    m_bits = nullptr;
    m_headerOwnership = 0;
    m_bitsOwned = false;
    m_imageSize = 0;
    m_colorCount = 0;
    m_stride = 0;
}

// Recomputes the cached values from the header, so it has to run after the header pointer, size or
// depth changes. The colour table is expected right behind the 40 bytes of the header. A non-zero
// biClrUsed takes precedence over the count implied by the depth.
void CDib::UpdateLayout()
{
    if (!m_header) {
        m_stride = m_imageSize = 0;
        m_colorCount = 0;
        m_colors = nullptr;
        return;
    }
    m_colors = reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(m_header) + sizeof(BITMAPINFOHEADER));
    m_stride = size_t(StrideFor(m_header->biWidth, m_header->biBitCount));
    m_imageSize = m_stride * size_t(AbsHeight());
    m_colorCount = m_header->biClrUsed ? int(m_header->biClrUsed) : FullColorCount(m_header->biBitCount);
}

bool CDib::Copy(const CDib& source)
{
    if (&source == this)
        return true;
    // The old image goes before the new blocks are allocated, so a false result leaves this image
    // empty and not as it was. The self-copy test above is needed for the same reason: the source
    // would be freed here.
    Release();
    if (source.IsEmpty())
        return true;
    const size_t headerBytes = sizeof(BITMAPINFOHEADER) + size_t(source.m_colorCount) * 4;
    uint8_t* block = Allocate(headerBytes);
    if (!block)
        return false;
    // A copy keeps its pixels in a block of their own, apart from header and table, whatever form
    // the source had. A failure here must free the header block by hand, because no member holds
    // it yet.
    uint8_t* bits = Allocate(source.m_imageSize);
    if (!bits) {
        delete[] block;
        return false;
    }
    std::memcpy(block, source.m_header, headerBytes);
    std::memcpy(bits, source.m_bits, source.m_imageSize);
    m_header = reinterpret_cast<BITMAPINFOHEADER*>(block);
    m_headerOwnership = 1;
    m_bits = bits;
    m_bitsOwned = true;
    UpdateLayout();
    return true;
}

// Builds this image, in the plain form, from a checked layout: a 40-byte header and
// a full colour table for up to 8 bits; 16-bit and bit-field images become 24-bit.
static bool BuildFromLayout(CDib& dib, const DibLayout& layout, const uint8_t* bits)
{
    const BITMAPINFOHEADER& h = layout.info;
    // A 32-bit picture with these masks already has blue, green and red in the byte order of a
    // plain one, so its rows can be copied as they are. Other mask layouts are rewritten as 24-bit
    // pixels.
    const bool convert = layout.bitfields &&
                         !(h.biBitCount == 32 && layout.masks[0] == 0xFF0000 && layout.masks[1] == 0xFF00 &&
                           layout.masks[2] == 0xFF);
    const int bitCount = convert ? 24 : h.biBitCount;
    CDib made(h.biWidth, h.biHeight, bitCount);
    if (made.IsEmpty())
        return false;
    BITMAPINFOHEADER* out = made.Header();
    out->biXPelsPerMeter = h.biXPelsPerMeter;
    out->biYPelsPerMeter = h.biYPelsPerMeter;
    // The constructor zeroed a full table, so a shorter one from the file leaves the remaining
    // entries black.
    if (layout.fileColors > 0)
        std::memcpy(made.ColorTable(), layout.table, size_t(layout.fileColors) * 4);
    const size_t stride = made.Stride();
    const int rows = made.AbsHeight();
    if (layout.rle) {
        // Moves and early line ends skip pixels without writing them, and new pixels start out as
        // arbitrary bytes. This gives the skipped ones colour 0.
        std::memset(made.Bits(), 0, made.ImageSize());
        DecodeRunLength(bits, size_t(layout.encodedBytes), h.biBitCount == 4, h.biWidth, rows, made.Bits(), stride);
    } else if (!convert) {
        // Width and depth are the same on both sides, so the strides agree and the rows can go
        // over in one copy, padding included.
        std::memcpy(made.Bits(), bits, made.ImageSize());
    } else {
        const int width = h.biWidth;
        for (int row = 0; row < rows; ++row) {
            const uint8_t* src = bits + size_t(row) * layout.stride;
            uint8_t* dst = made.Bits() + size_t(row) * stride;
            // Clears the padding at the end of the row, which the pixel loop doesn't reach. A row
            // of 3 pixels fills 9 of its 12 bytes.
            std::memset(dst, 0, stride);
            for (int x = 0; x < width; ++x) {
                uint32_t pixel = 0;
                if (h.biBitCount == 16)
                    pixel = uint32_t(src[x * 2]) | uint32_t(src[x * 2 + 1]) << 8;
                else
                    std::memcpy(&pixel, src + size_t(x) * 4, 4);
                dst[x * 3] = FieldValue(pixel, layout.masks[2]);
                dst[x * 3 + 1] = FieldValue(pixel, layout.masks[1]);
                dst[x * 3 + 2] = FieldValue(pixel, layout.masks[0]);
            }
        }
    }
    // Assigned only when the new image is complete, so a false return leaves dib untouched.
    dib = std::move(made);
    return true;
}

// Takes over the block when owned is true: it is then either kept until Release or disposed of
// before returning, also on failure, and the caller must not free it. A block that isn't owned and
// is used in place has to outlive this image. The previous image is released in either case.
bool CDib::AttachPackedDib(uint8_t* header, size_t size, bool owned, std::function<void(uint8_t*)> release)
{
    Release();
    auto dispose = [&] {
        if (!owned || !header)
            return;
        if (release)
            release(header);
        else
            delete[] header;
    };
    DibLayout layout;
    if (!header || size < sizeof(BITMAPINFOHEADER)) {
        dispose();
        return false;
    }
    // The header block ends where the bits start: after the header, the masks of a
    // 40-byte bit-field header and the colour table.
    uint32_t biSize = 0;
    std::memcpy(&biSize, header, 4);
    BITMAPINFOHEADER info{};
    std::memcpy(&info, header, sizeof info);
    // Finds where the pixels start. A 40-byte header with 8 bits and biClrUsed 0 gives 40 + 256 *
    // 4 = 1064; a 32-bit picture with masks and no colours gives 40 + 12 = 52.
    uint64_t headerBytes = biSize;
    if (info.biCompression == BI_BITFIELDS && biSize < 52)
        headerBytes += 12;
    // The bits follow the colour table, which deeper images may carry too.
    if (info.biBitCount <= 8 && info.biBitCount > 0)
        headerBytes += uint64_t(info.biClrUsed ? info.biClrUsed : uint32_t(FullColorCount(info.biBitCount))) * 4;
    else
        headerBytes += uint64_t(info.biClrUsed) * 4;
    // The order matters: only after headerBytes is known not to exceed size can the subtraction in
    // the last test be made without wrapping round.
    if (biSize < 40 || headerBytes > size || !CheckDib(header, headerBytes, size - headerBytes, layout)) {
        dispose();
        return false;
    }
    const bool plain = biSize == 40 && !layout.bitfields &&
                       (info.biBitCount > 8 || layout.fileColors == FullColorCount(info.biBitCount));
    if (plain) {
        m_header = reinterpret_cast<BITMAPINFOHEADER*>(header);
        m_headerOwnership = owned ? 2 : 0;
        m_release = owned ? std::move(release) : nullptr;
        m_bits = header + headerBytes;
        m_bitsOwned = false;
        UpdateLayout();   // the block itself is left as it is: it may be borrowed
        return true;
    }
    CDib made;
    const bool built = BuildFromLayout(made, layout, header + headerBytes);
    // Comes after the build, which reads the colours and pixels from the block, and before the
    // result is tested, so that the block is given up whether or not the build worked.
    dispose();
    if (!built)
        return false;
    *this = std::move(made);
    return !IsEmpty();
}

// ---- Files ----

bool CDib::ReadBmp(ByteFile& file, QString* message, bool show)
{
    Release();
    DibLayout layout;
    // Works on the layout by reference, so it sees tooLarge as CheckDib left it. The text goes to
    // the caller's string and, when asked for, to a message box.
    auto fail = [&] {
        const QString text = layout.tooLarge ? MessageWithCause(InvalidBitmapMessage(), ImageTooLargeCause())
                                             : InvalidBitmapMessage();
        if (message)
            *message = text;
        if (show)
            CurrentHost().MessageBox(text, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return false;
    };
    try {
        // Offsets count from the current position and not from the start of the file, so a picture
        // embedded behind other data can be read.
        const uint64_t start = file.GetPosition();
        const uint64_t length = file.GetLength();
        const uint64_t available = length > start ? length - start : 0;
        BITMAPFILEHEADER fh{};
        if (file.Read(&fh, sizeof fh) < sizeof fh || fh.bfType != kBmpSignature)
            return fail();
        // Leaves room for both headers before the pixels. The second test also makes sure that
        // available minus bfOffBits, used below, cannot wrap round.
        if (fh.bfOffBits < sizeof fh + sizeof(BITMAPINFOHEADER) || fh.bfOffBits > available)
            return fail();
        // The most of the gap before the bits that a picture uses: the largest header
        // the check accepts, bit-field masks and a full colour table. A gap beyond it
        // is skipped, never read into memory (its length is the file's to declare).
        constexpr uint64_t kMaxUsedHeaderBytes = 1024 + 12 + 256 * 4;
        const uint64_t headerBytes = std::min<uint64_t>(fh.bfOffBits - sizeof fh, kMaxUsedHeaderBytes);
        std::vector<uint8_t> header(static_cast<size_t>(headerBytes));
        if (file.Read(header.data(), header.size()) < header.size())
            return fail();
        if (!CheckDib(header.data(), headerBytes, available - fh.bfOffBits, layout))
            return fail();
        // The header read may have stopped short of the pixels. With bfOffBits 5000 the gap is
        // 4986 bytes, of which 2060 are read, so the position has to be set afresh.
        file.Seek(int64_t(start + fh.bfOffBits), ByteFile::begin);
        // The size comes from the checked layout, which is bounded by the bytes available, so a
        // false size in the header cannot lead to a huge allocation.
        std::vector<uint8_t> bits(static_cast<size_t>(layout.rle ? layout.encodedBytes : layout.imageBytes));
        if (file.Read(bits.data(), bits.size()) < bits.size())
            return fail();
        // The layout has already passed its checks, so a failed build is reported as lack of
        // memory and not as an invalid picture.
        if (!BuildFromLayout(*this, layout, bits.data()))
            throw MemoryException();
        return true;
    } catch (const FileException&) {
        Release();
        return fail();
    } catch (const std::bad_alloc&) {
        Release();
        throw MemoryException();
    }
}

// The 54 bytes are the 14 of the file header and the 40 of the info header; a two-colour picture
// thus has its pixels at 54 + 8 = 62. Header and colour table go out in one write because they are
// adjacent in memory. An empty image gives false without a message, and on success the file is
// rewound to its beginning.
bool CDib::WriteBmp(ByteFile& file) const
{
    if (IsEmpty())
        return false;
    try {
        const uint32_t tableBytes = uint32_t(m_colorCount) * 4;
        BITMAPFILEHEADER fh{};
        fh.bfType = kBmpSignature;
        fh.bfSize = uint32_t(m_imageSize) + tableBytes + 54;
        fh.bfOffBits = tableBytes + 54;
        file.Write(&fh, sizeof fh);
        file.Write(m_header, sizeof(BITMAPINFOHEADER) + tableBytes);
        file.Write(m_bits, m_imageSize);
        file.SeekToBegin();
        return true;
    } catch (const FileException& e) {
        ReportFileWriteError(e);
        return false;
    }
}

// A 1-bit image is written as it is, with its own colours. Deeper ones are reduced to black and
// white in a temporary image, and this one stays unchanged.
bool CDib::WriteMonochromeBmp(ByteFile& file) const
{
    if (IsEmpty())
        return false;
    if (BitCount() == 1)
        return WriteBmp(file);
    const int width = Width();
    const int height = AbsHeight();
    CDib mono(width, height, 1);
    if (mono.IsEmpty())
        throw MemoryException();
    // Entry 0 is white and entry 1 black, so zeroed pixels are a white page and the loop sets bits
    // for dark pixels only.
    mono.m_colors[0] = {0xFF, 0xFF, 0xFF, 0};
    mono.m_colors[1] = {0, 0, 0, 0};
    std::memset(mono.m_bits, 0, mono.m_imageSize);
    const int bits = BitCount();
    for (int row = 0; row < height; ++row) {
        const uint8_t* src = m_bits + size_t(row) * m_stride;
        for (int x = 0; x < width; ++x) {
            int r = 0, g = 0, b = 0;
            if (bits == 24 || bits == 32) {
                const uint8_t* p = src + size_t(x) * size_t(bits / 8);
                b = p[0];
                g = p[1];
                r = p[2];
            } else if (bits == 16) {
                const uint32_t p = uint32_t(src[x * 2]) | uint32_t(src[x * 2 + 1]) << 8;
                r = FieldValue(p, 0x7C00);
                g = FieldValue(p, 0x03E0);
                b = FieldValue(p, 0x001F);
            } else if (bits == 4 || bits == 8) {
                int index = bits == 8 ? src[x] : (x % 2 ? src[x / 2] & 0x0F : src[x / 2] >> 4);
                if (index >= m_colorCount)
                    index = m_colorCount - 1;   // a table shorter than the depth (attached data)
                if (index >= 0) {
                    r = m_colors[index].rgbRed;
                    g = m_colors[index].rgbGreen;
                    b = m_colors[index].rgbBlue;
                }
            }
            // Weighs the channels by their share in brightness and cuts at one half. Pure green
            // reaches 0.59 and turns white; pure red at 0.30, or red with blue at 0.41, turns
            // black.
            if (g * 0.59 / 255 + r * 0.30 / 255 + b * 0.11 / 255 < 0.5)
                mono.SetBit(x, row, true);
        }
    }
    // The temporary image was made with a positive height, yet its rows were filled in the order
    // of the source. A top-down source therefore needs its rows turned over.
    if (Height() < 0)
        mono.FlipVertical();
    return mono.WriteBmp(file);
}

// ---- Pixels ----

bool CDib::IsZeroDark() const
{
    if (!m_header || m_colorCount < 2)
        return false;
    const RGBQUAD& c0 = m_colors[0];
    const RGBQUAD& c1 = m_colors[1];
    // Compares plain channel sums, unlike the weighted brightness in WriteMonochromeBmp. White
    // then black gives 765 < 0, false, so a set bit is the dark one.
    return c0.rgbRed + c0.rgbGreen + c0.rgbBlue < c1.rgbRed + c1.rgbGreen + c1.rgbBlue;
}

// The view takes the bits pointer itself, so it goes stale as soon as Release or ReplaceBits frees
// the pixels. For an image that isn't mono the view is returned as constructed.
MonoBitmapView CDib::MonoView() const
{
    MonoBitmapView view;
    if (!IsMono())
        return view;
    view.bits = m_bits;
    view.width = Width();
    view.height = AbsHeight();
    view.stride = m_stride;
    // Bit value 1 is black when colour 1 is the darker; on a tie bit value 0 is.
    int sum0 = 0, sum1 = 0;
    if (m_colorCount >= 2) {
        sum0 = m_colors[0].rgbRed + m_colors[0].rgbGreen + m_colors[0].rgbBlue;
        sum1 = m_colors[1].rgbRed + m_colors[1].rgbGreen + m_colors[1].rgbBlue;
    }
    view.blackBit = sum1 < sum0 ? 1 : 0;
    return view;
}

void CDib::Clear()
{
    if (IsMono())
        std::memset(m_bits, WhiteFillByte(), m_imageSize);
}

// Takes ownership of bits, which must come from new[] and match the stride for the new width. The
// old pixels may be freed here, so callers finish reading them first. Where they share a block
// with the header, they stay allocated until Release. A negative height keeps the rows top-down.
void CDib::ReplaceBits(uint8_t* bits, int width, int height)
{
    if (m_bitsOwned)
        delete[] m_bits;
    m_bits = bits;
    m_bitsOwned = true;
    m_header->biWidth = width;
    m_header->biHeight = height;
    UpdateLayout();
    m_header->biSizeImage = uint32_t(m_imageSize);
}

// ---- Whole-image operations ----

bool CDib::ScaleWidth(int percent)
{
    if (!IsMono() || percent <= 0)
        return false;
    const int width = Width(), height = AbsHeight();
    const int64_t newWidth = kvnum::Round(double(width) * percent / 100.0);
    // Half of INT_MAX leaves ample room when the width goes back to int for ReplaceBits.
    if (newWidth <= 0 || newWidth > INT_MAX / 2)
        return false;
    const uint64_t stride = StrideFor(newWidth, 1);
    if (stride * uint64_t(height) > kMaxImageBytes)
        return false;
    uint8_t* bits = Allocate(stride * uint64_t(height));
    if (!bits)
        return false;
    std::memset(bits, 0, size_t(stride * uint64_t(height)));
    for (int row = 0; row < height; ++row) {
        const uint8_t* src = m_bits + size_t(row) * m_stride;
        uint8_t* dst = bits + size_t(row) * stride;
        for (int64_t i = 0; i < newWidth; ++i) {
            // Picks the nearest source column to the left, without blending. At 50 percent the
            // columns 0, 2, 4 are taken; at 200 percent the columns 0, 0, 1, 1. Bits are copied as
            // they stand, so the colour table plays no part.
            const int64_t from = i * 100 / percent;
            if (from < width && (src[from / 8] & (0x80 >> (from % 8))))
                dst[i / 8] |= uint8_t(0x80 >> (i % 8));
        }
    }
    ReplaceBits(bits, int(newWidth), Height());
    return true;
}

bool CDib::ScaleHeight(int percent)
{
    if (!IsMono() || percent <= 0)
        return false;
    const int width = Width(), height = AbsHeight();
    const int64_t newHeight = kvnum::Round(double(height) * percent / 100.0);
    if (newHeight <= 0 || uint64_t(newHeight) * m_stride > kMaxImageBytes)
        return false;
    uint8_t* bits = Allocate(uint64_t(newHeight) * m_stride);
    if (!bits)
        return false;
    std::memset(bits, 0, size_t(newHeight) * m_stride);
    const size_t fullBytes = size_t(width) / 8;
    for (int64_t i = 0; i < newHeight; ++i) {
        // Whole rows are repeated or dropped by the same rule as the columns in ScaleWidth, and
        // the limit keeps the index on the last source row.
        const int64_t from = std::min<int64_t>(i * 100 / percent, height - 1);
        const uint8_t* src = m_bits + size_t(from) * m_stride;
        uint8_t* dst = bits + size_t(i) * m_stride;
        std::memcpy(dst, src, fullBytes);
        // Keeps the pixels of a partly used last byte and clears its padding. For a width of 13,
        // 0xFF00 >> 5 ends in 0xF8, which keeps the top five bits.
        if (width % 8)
            dst[fullBytes] = uint8_t(src[fullBytes] & (0xFF00 >> (width % 8)));
    }
    ReplaceBits(bits, width, int(newHeight));
    return true;
}

// Width and height change places: the pixel in column c of stored row r goes to column r of stored
// row width - 1 - c. In an 8 by 3 picture, column 7 of row 0 lands in column 0 of row 0. The
// stride is computed from the old height for that reason.
bool CDib::Rotate90()
{
    if (!IsMono())
        return false;
    const int width = Width(), height = AbsHeight();
    const uint64_t stride = StrideFor(height, 1);
    if (stride * uint64_t(width) > kMaxImageBytes)
        return false;
    uint8_t* bits = Allocate(stride * uint64_t(width));
    if (!bits)
        return false;
    std::memset(bits, 0, size_t(stride * uint64_t(width)));
    for (int r = 0; r < height; ++r) {
        const uint8_t* src = m_bits + size_t(r) * m_stride;
        for (int c = 0; c < width; ++c)
            if (src[c / 8] & (0x80 >> (c % 8)))
                bits[size_t(width - 1 - c) * stride + size_t(r) / 8] |= uint8_t(0x80 >> (r % 8));
    }
    ReplaceBits(bits, height, width);
    return true;
}

bool CDib::ShearHorizontal(double degrees)
{
    // Written as a negated range so that a NaN angle is refused as well. At 90 degrees either way
    // the tangent would grow without bound.
    if (!IsMono() || !(degrees > -90 && degrees < 90))
        return false;
    const int width = Width(), height = AbsHeight();
    const double t = std::tan(degrees * std::numbers::pi / 180.0);
    // The picture widens by the largest shift of a row. At 45 degrees, 10 rows of 20 pixels need
    // 10 + 20 = 30 columns.
    const int64_t newWidth = std::llabs(int64_t(kvnum::Round(height * t))) + width;
    if (newWidth > INT_MAX / 2)
        return false;
    const uint64_t stride = StrideFor(newWidth, 1);
    if (stride * uint64_t(height) > kMaxImageBytes)
        return false;
    uint8_t* bits = Allocate(stride * uint64_t(height));
    if (!bits)
        return false;
    const bool zeroDark = IsZeroDark();
    std::memset(bits, WhiteFillByte(), size_t(stride * uint64_t(height)));
    for (int r = 0; r < height; ++r) {
        uint8_t* dst = bits + size_t(r) * stride;
        for (int64_t i = 0; i < newWidth; ++i) {
            // Goes backwards from target to source, so no gaps appear. For positive angles row r
            // shifts right by r * t. For negative ones the shift is counted from the other end,
            // which keeps it positive: at -45 degrees with 10 rows, row 0 shifts by 10 and row 9
            // by 1.
            const int64_t from = degrees >= 0 ? kvnum::Round(double(i) - r * t) : kvnum::Round(double(i) + (height - r) * t);
            if (from >= 0 && from < width && IsBlack(int(from), r, zeroDark)) {
                const uint8_t mask = uint8_t(0x80 >> (i % 8));
                // The target starts out white, so only black pixels are drawn: by clearing the bit
                // when 0 is the dark value, by setting it otherwise.
                dst[i / 8] = zeroDark ? uint8_t(dst[i / 8] & ~mask) : uint8_t(dst[i / 8] | mask);
            }
        }
    }
    ReplaceBits(bits, int(newWidth), Height());
    return true;
}

// The counterpart of ShearHorizontal with columns shifted along the rows: column j moves by j * t,
// or by (width - j) * |t| for negative angles. The width stays the same, so the old stride is
// reused and only the row count grows.
bool CDib::ShearVertical(double degrees)
{
    if (!IsMono() || !(degrees > -90 && degrees < 90))
        return false;
    const int width = Width(), height = AbsHeight();
    const double t = std::tan(degrees * std::numbers::pi / 180.0);
    const int64_t newHeight = std::llabs(int64_t(kvnum::Round(width * t))) + height;
    if (uint64_t(newHeight) * m_stride > kMaxImageBytes)
        return false;
    uint8_t* bits = Allocate(uint64_t(newHeight) * m_stride);
    if (!bits)
        return false;
    const bool zeroDark = IsZeroDark();
    std::memset(bits, WhiteFillByte(), size_t(newHeight) * m_stride);
    for (int64_t i = 0; i < newHeight; ++i) {
        uint8_t* dst = bits + size_t(i) * m_stride;
        for (int j = 0; j < width; ++j) {
            const int64_t from = degrees >= 0 ? kvnum::Round(double(i) - j * t) : kvnum::Round(double(i) + (width - j) * t);
            if (from >= 0 && from < height && IsBlack(j, int(from), zeroDark)) {
                const uint8_t mask = uint8_t(0x80 >> (j % 8));
                dst[j / 8] = zeroDark ? uint8_t(dst[j / 8] & ~mask) : uint8_t(dst[j / 8] | mask);
            }
        }
    }
    ReplaceBits(bits, width, int(newHeight));
    return true;
}

bool CDib::ResizeCanvas(int width, int height)
{
    if (!IsMono() || width <= 0 || height <= 0)
        return false;
    const uint64_t stride = StrideFor(width, 1);
    if (stride * uint64_t(height) > kMaxImageBytes)
        return false;
    uint8_t* bits = Allocate(stride * uint64_t(height));
    if (!bits)
        return false;
    std::memset(bits, WhiteFillByte(), size_t(stride * uint64_t(height)));
    const int oldHeight = AbsHeight();
    const size_t oldBytes = (size_t(Width()) + 7) / 8;
    const size_t copyBytes = std::min(oldBytes, (size_t(width) + 7) / 8);
    // Rows keep their stored index and columns their position, so cropping and growing happen at
    // the right edge and at the last stored rows.
    for (int row = 0; row < std::min(height, oldHeight); ++row)
        std::memcpy(bits + size_t(row) * stride, m_bits + size_t(row) * m_stride, copyBytes);
    ReplaceBits(bits, width, height);
    return true;
}

bool CDib::FlipHorizontal()
{
    if (!IsMono())
        return false;
    const int width = Width(), height = AbsHeight();
    // The source is copied before anything is changed, so running out of memory returns false with
    // the picture intact.
    std::vector<uint8_t> copy;
    try {
        copy.assign(m_bits, m_bits + m_imageSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The loop below only sets bits, so the target has to start from zero. With a width of 10,
    // column 0 goes to column 9, which is mask 0x40 of byte 1.
    std::memset(m_bits, 0, m_imageSize);
    for (int r = 0; r < height; ++r) {
        const uint8_t* src = copy.data() + size_t(r) * m_stride;
        uint8_t* dst = m_bits + size_t(r) * m_stride;
        for (int x = 0; x < width; ++x)
            if (src[x / 8] & (0x80 >> (x % 8)))
                dst[(width - 1 - x) / 8] |= uint8_t(0x80 >> ((width - 1 - x) % 8));
    }
    return true;
}

bool CDib::FlipVertical()
{
    if (!IsMono())
        return false;
    const int height = AbsHeight();
    std::vector<uint8_t> copy;
    try {
        copy.assign(m_bits, m_bits + m_imageSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Moves whole rows with their padding and leaves the sign of the height alone, so the visible
    // picture turns upside down.
    for (int r = 0; r < height; ++r)
        std::memcpy(m_bits + size_t(r) * m_stride, copy.data() + size_t(height - 1 - r) * m_stride, m_stride);
    return true;
}

bool CDib::Invert()
{
    if (!IsMono())
        return false;
    const int width = Width(), height = AbsHeight();
    for (int r = 0; r < height; ++r) {
        uint8_t* row = m_bits + size_t(r) * m_stride;
        for (size_t b = 0; b < m_stride; ++b) {
            const int64_t first = int64_t(b) * 8;
            // Marks the bits of this byte that are real pixels. For a width of 10, byte 0 gives
            // 0xFF, byte 1 gives 0xC0 and later bytes give 0, so padding ends up zero.
            const uint8_t valid = first + 8 <= width ? 0xFF : first >= width ? 0x00 : uint8_t(0xFF00 >> (width - first));
            row[b] = uint8_t(~row[b] & valid);
        }
    }
    return true;
}

bool CDib::MedianFilter(int aperture)
{
    if (!IsMono() || aperture < 1 || aperture % 2 == 0 || aperture > 99)
        return false;
    const int width = Width(), height = AbsHeight();
    const int h = aperture / 2;
    // Collects the results while the window keeps reading m_bits, so that filtered pixels don't
    // influence their neighbours. It starts as a full copy because the border isn't visited and
    // must keep its values.
    std::vector<uint8_t> copy;
    try {
        copy.assign(m_bits, m_bits + m_imageSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const uint8_t* src = m_bits;
    auto bit = [&](int x, int r) { return (src[size_t(r) * m_stride + size_t(x) / 8] >> (7 - x % 8)) & 1; };
    // Of the a x a values sorted ascending, the one at index (a x a) / 2 is 1 exactly
    // when at most that many are 0.
    const int samples = aperture * aperture;
    // With an aperture of 3 there are 9 samples and middle is 4: a pixel becomes 1 when at most 4
    // samples are 0, that is, when at least 5 are 1.
    const int middle = samples / 2;
    // Only pixels whose window lies fully inside the picture are filtered. A picture smaller than
    // the aperture comes out unchanged.
    for (int r = h; r < height - h; ++r) {
        // Column sums of the window's rows, slid along the row.
        std::vector<int> columnOnes(size_t(width), 0);
        for (int x = 0; x < width; ++x)
            for (int k = r - h; k <= r + h; ++k)
                columnOnes[size_t(x)] += bit(x, k);
        int ones = 0;
        // Sums the first window, which is centred on column h. The limit matters for pictures
        // narrower than the aperture, where the loop below doesn't run at all.
        for (int x = 0; x < std::min(aperture, width); ++x)
            ones += columnOnes[size_t(x)];
        for (int x = h; x < width - h; ++x) {
            // Moving one column to the right adds the column that enters the window and takes off
            // the one that leaves it, so the cost per pixel doesn't depend on the aperture.
            if (x > h)
                ones += columnOnes[size_t(x + h)] - columnOnes[size_t(x - h - 1)];
            const bool value = samples - ones <= middle;
            uint8_t& b = copy[size_t(r) * m_stride + size_t(x) / 8];
            const uint8_t mask = uint8_t(0x80 >> (x % 8));
            b = value ? uint8_t(b | mask) : uint8_t(b & ~mask);
        }
    }
    std::memcpy(m_bits, copy.data(), m_imageSize);
    return true;
}

void CDib::SwapMonochromeSense()
{
    if (!IsMono() || m_colorCount < 2)
        return;
    // Colours and bits are both exchanged, so the picture looks the same while the meaning of 0
    // and 1 is reversed. Invert, by contrast, leaves the colours alone and gives a negative.
    std::swap(m_colors[0].rgbRed, m_colors[1].rgbRed);
    std::swap(m_colors[0].rgbGreen, m_colors[1].rgbGreen);
    std::swap(m_colors[0].rgbBlue, m_colors[1].rgbBlue);
    for (size_t i = 0; i < m_imageSize; ++i)
        m_bits[i] = uint8_t(~m_bits[i]);
}

void CDib::FloodFillBlack(int x, int row) { FloodFill(x, row, true); }
void CDib::FloodFillWhite(int x, int row) { FloodFill(x, row, false); }

void CDib::FloodFill(int x, int row, bool toBlack)
{
    if (!IsMono())
        return;
    const int width = Width(), height = AbsHeight();
    if (x < 0 || x >= width || row < 0 || row >= height)
        return;
    // A span fill on the bits: a pixel is "filled" when its bit holds the fill's
    // value, and whole bytes of unfilled or filled pixels are stepped over at once,
    // so a large fill looks at each byte a few times only. Seeds are 32-bit and a
    // seed whose pixel is filled by the time it is taken is passed over.
    const bool filledBit = toBlack != IsZeroDark();
    const uint8_t filledByte = filledBit ? 0xFF : 0x00;
    const uint8_t openByte = uint8_t(~filledByte);
    auto line = [&](int r) { return m_bits + size_t(r) * m_stride; };
    auto isFilled = [&](const uint8_t* l, int px) { return (((l[px >> 3] >> (7 - (px & 7))) & 1) != 0) == filledBit; };
    struct Seed {
        int32_t x;
        int32_t row;
    };
    std::vector<Seed> stack{{x, row}};
    while (!stack.empty()) {
        const Seed s = stack.back();
        stack.pop_back();
        uint8_t* l = line(s.row);
        // Several seeds may lead to the same run, and the first one taken fills it. A start pixel
        // that already has the fill colour also ends here, so nothing changes. Since a seed that
        // goes further fills at least one pixel, the loop comes to an end.
        if (isFilled(l, s.x))
            continue;
        int left = s.x, right = s.x;
        while (left > 0) {
            // Steps over a whole open byte when left stands on a byte boundary: from 16 it tests
            // byte 1 and goes to 8.
            if ((left & 7) == 0 && left >= 8 && l[(left >> 3) - 1] == openByte) {
                left -= 8;
                continue;
            }
            if (isFilled(l, left - 1))
                break;
            --left;
        }
        while (right + 1 < width) {
            // The byte must lie wholly within the picture: with right at 7 the width has to be at
            // least 16. This keeps the run from growing into the row's padding.
            if (((right + 1) & 7) == 0 && right + 9 <= width && l[(right + 1) >> 3] == openByte) {
                right += 8;
                continue;
            }
            if (isFilled(l, right + 1))
                break;
            ++right;
        }
        // Fill left..right: partial bytes bit by bit, whole bytes at once.
        int px = left;
        // A run from 5 to 18 is filled as bits 5 to 7, byte 1 as a whole, and bits 16 to 18.
        for (; px <= right && (px & 7) != 0; ++px)
            SetBit(px, s.row, filledBit);
        for (; px + 7 <= right; px += 8)
            l[px >> 3] = filledByte;
        for (; px <= right; ++px)
            SetBit(px, s.row, filledBit);
        // Only the pixels straight above and below the run are looked at, so the fill doesn't pass
        // through diagonal gaps. The run is filled before this scan, so neighbouring rows will see
        // it as closed and won't send the fill back.
        for (const int r : {s.row - 1, s.row + 1}) {
            if (r < 0 || r >= height)
                continue;
            const uint8_t* n = line(r);
            int cx = left;
            while (cx <= right) {
                if ((cx & 7) == 0 && cx + 7 <= right && n[cx >> 3] == filledByte) {
                    cx += 8;
                    continue;
                }
                if (isFilled(n, cx)) {
                    ++cx;
                    continue;
                }
                // One seed is enough for an open run, because taking it extends left and right
                // again, also beyond the limits of the present run.
                stack.push_back({cx, r});
                // Past this open run: its pixels are reached from the seed.
                while (cx <= right) {
                    if ((cx & 7) == 0 && cx + 7 <= right && n[cx >> 3] == openByte) {
                        cx += 8;
                        continue;
                    }
                    if (isFilled(n, cx))
                        break;
                    ++cx;
                }
            }
        }
    }
}

bool CDib::CopyRectFrom(const CDib& source, int x, int y, int width, int height)
{
    if (!IsMono() || !source.IsMono() || width <= 0 || height <= 0)
        return false;
    const uint64_t stride = StrideFor(width, BitCount());
    if (stride * uint64_t(height) > kMaxImageBytes)
        return false;
    uint8_t* bits = Allocate(stride * uint64_t(height));
    if (!bits)
        return false;
    std::memset(bits, WhiteFillByte(), size_t(stride * uint64_t(height)));
    // The old pixels are freed here, before source is read, so source has to be a different image.
    ReplaceBits(bits, width, height);
    const bool zeroDark = IsZeroDark();
    const bool sourceZeroDark = source.IsZeroDark();
    for (int i = 0; i < height; ++i) {
        // The 64-bit sum allows any offset. Target pixels without a source pixel stay white: with
        // x = -2 the first two columns are left blank.
        const int64_t sr = int64_t(y) + i;
        if (sr < 0 || sr >= source.AbsHeight())
            continue;
        for (int j = 0; j < width; ++j) {
            const int64_t sx = int64_t(x) + j;
            if (sx >= 0 && sx < source.Width() && source.IsBlack(int(sx), int(sr), sourceZeroDark))
                SetBlack(j, i, zeroDark);
        }
    }
    return true;
}

void CopyDibPixels(const CDib& source, CDib& destination, int dx, int dy, int x0, int y0, int x1, int y1,
                   bool transparent)
{
    if (source.BitCount() != 1 || destination.BitCount() != 1)
        return;
    // Each image has its own colour table, so black is looked up separately for both and the copy
    // carries colour, not bit values.
    const bool sz = source.IsZeroDark();
    const bool dz = destination.IsZeroDark();
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, source.Width());
    y1 = std::min(y1, source.AbsHeight());
    for (int row = y0; row < y1; ++row) {
        const int64_t ty = int64_t(dy) + row - y0;
        if (ty < 0 || ty >= destination.AbsHeight())
            continue;
        for (int x = x0; x < x1; ++x) {
            const int64_t tx = int64_t(dx) + x - x0;
            if (tx < 0 || tx >= destination.Width())
                continue;
            // In transparent mode the white pixels of the source leave the destination as it is,
            // so only black is added.
            if (source.IsBlack(x, row, sz))
                destination.SetBlack(int(tx), int(ty), dz);
            else if (!transparent)
                destination.SetWhite(int(tx), int(ty), dz);
        }
    }
}

bool CopyDibRegion(const CDib& source, CDib& destination, const KvRegion& region)
{
    if (source.BitCount() != 1 || destination.BitCount() != 1)
        return false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    region.Bounds(left, top, right, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, source.Width());
    bottom = std::min(bottom, source.AbsHeight());
    if (right <= left || bottom <= top)
        return false;
    // A white picture of the box's size, then the region's black pixels.
    CDib box = destination;
    // The box begins as a copy of destination so as to take over its header and colours. Working
    // on it leaves destination untouched if this fails, and lets source and destination be the
    // same image.
    if (box.IsEmpty() || !box.ResizeCanvas(right - left, bottom - top))
        return false;
    box.Clear();
    const bool sz = source.IsZeroDark();
    const bool dz = box.IsZeroDark();
    for (int row = top; row < bottom; ++row)
        for (int x = left; x < right; ++x)
            if (region.Contains(x, row) && source.IsBlack(x, row, sz))
                box.SetBlack(x - left, row - top, dz);
    // Replaced only now, after the last read from source. The result has the size of the clipped
    // bounding box, not the former size of destination.
    destination = std::move(box);
    return true;
}

// ---- Serialisation ----

bool CDib::Serialize(ByteFile& file, bool storing, QString* message)
{
    // Loading shows a message box on failure as well as filling message; storing doesn't use
    // message.
    if (storing)
        return WriteBmp(file);
    return ReadBmp(file, message, true);
}
