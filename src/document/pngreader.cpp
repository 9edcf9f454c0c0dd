#include "document/pngreader.h"

#include "document/dib.h"
#include "platform/bytefile.h"
#include "platform/exceptions.h"

#include <csetjmp>
#include <cstring>
#include <new>

#include <png.h>

namespace {

// The longest side a PNG picture may declare: the longest a trace can take.
constexpr png_uint_32 kMaxPngSide = 32767;

// Reads from the ByteFile registered as the I/O pointer; a short read is an error.
void PngReadCallback(png_structp png, png_bytep data, png_size_t length)
{
    auto* file = static_cast<ByteFile*>(png_get_io_ptr(png));
    size_t got = 0;
    try {
        got = file->Read(data, length);
    } catch (const FileException&) {
        got = 0;
    }
    if (got < length)
        png_error(png, "short read");
}

[[noreturn]] void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

} // namespace

bool CPNG::IsPng(ByteFile& file)
{
    try {
        file.SeekToBegin();
        png_byte signature[8] = {};
        if (file.Read(signature, 8) < 8)
            return false;
        return png_sig_cmp(signature, 0, 8) == 0;
    } catch (const FileException&) {
        return false;
    }
}

bool CPNG::Read(ByteFile& file)
{
    m_bTooLarge = false;
    if (!IsPng(file))
        return false;
    try {
        // The declared size, from the header chunk that must come first: a picture
        // too large is told apart from a damaged file before the decoder refuses it.
        png_byte header[16] = {};
        if (file.Read(header, sizeof header) == sizeof header && std::memcmp(header + 4, "IHDR", 4) == 0) {
            const png_uint_32 width = png_get_uint_32(header + 8), height = png_get_uint_32(header + 12);
            if (width > kMaxPngSide || height > kMaxPngSide || uint64_t(width) * uint64_t(height) > kMaxImagePixels) {
                m_bTooLarge = true;
                return false;
            }
        }
        file.SeekToBegin();
    } catch (const FileException&) {
        return false;
    }
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_width = m_height = 0;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Row pointers live in a plain block so that nothing needs a destructor when an
    // error jumps back here.
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_free(png, rows);
        png_destroy_read_struct(&png, &info, nullptr);
        m_pixels.clear();
        m_width = m_height = 0;
        return false;
    }
    png_set_read_fn(png, &file, PngReadCallback);
    // The decoder's row buffers follow the declared width before any pixel arrives,
    // so libpng itself refuses a longer side.
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (uint64_t(width) * uint64_t(height) > kMaxImagePixels)
        png_error(png, "over the pixel budget");
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);   // colours only: a tRNS chunk adds no alpha
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // Alpha of the file, or alpha that expanding a palette with a transparency chunk
    // adds: dropped, the colours kept.
    if ((colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_strip_alpha(png);
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const uint64_t rowBytes = uint64_t(width) * 3 + (width % 2);
    if (png_get_channels(png, info) != 3 || png_get_bit_depth(png, info) != 8 ||
        png_get_rowbytes(png, info) > rowBytes || height == 0)
        png_error(png, "unexpected layout");
    if (rowBytes * height > maxPixelBytes) {
        m_bTooLarge = true;
        png_error(png, "over the buffer budget");
    }
    try {
        m_pixels.assign(size_t(rowBytes * height), 0xFF);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
    rows = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * height));
    for (png_uint_32 i = 0; i < height; ++i)
        rows[i] = m_pixels.data() + size_t(height - 1 - i) * size_t(rowBytes);
    m_width = width;
    m_height = height;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_free(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool CPNG::WriteBmp(ByteFile& file) const
{
    if (m_width == 0 || m_height == 0 || m_width > 0x7FFFFFFF || m_height > 0x7FFFFFFF)
        return false;
    CDib dib(int(m_width), int(m_height), 24);
    if (dib.IsEmpty())
        return false;
    const size_t rowBytes = RowBytes();
    const size_t copy = size_t(m_width) * 3;
    for (uint32_t i = 0; i < m_height; ++i) {
        uint8_t* dst = dib.Bits() + size_t(i) * dib.Stride();
        std::memset(dst, 0, dib.Stride());
        std::memcpy(dst, m_pixels.data() + size_t(i) * rowBytes, copy);
    }
    return dib.WriteBmp(file);
}
