#include "document/jpegreader.h"

#include "document/dib.h"

#include <csetjmp>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// libjpeg's default error handler ends the process; this one returns to Read.
struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf back;
    bool damaged = false;   // a warning that the picture's data are cut short or corrupt
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->back, 1);
}

// libjpeg reports a file cut short (it makes up the missing end as grey) and corrupt
// entropy-coded data only as warnings, and goes on decoding: the picture would come
// out as a fragment or noise. Those warnings make the read fail. The ones about
// metadata (an unknown JFIF revision or Adobe transform, a bad ICC marker) leave the
// pixels whole.
void CountWarning(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;   // trace messages
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    ++errors->base.num_warnings;
    switch (errors->base.msg_code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC:
        break;
    default:
        errors->damaged = true;
    }
}

} // namespace

bool CJPEG::Read(FILE* file)
{
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_width = m_height = 0;
    m_bTooLarge = false;
    if (!file)
        return false;
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.emit_message = CountWarning;
    // volatile: read again after a longjmp.
    volatile bool created = false;
    if (setjmp(errors.back)) {
        m_bTooLarge = errors.base.msg_code == JERR_IMAGE_TOO_BIG;
        if (created)
            jpeg_destroy_decompress(&cinfo);
        m_pixels.clear();
        m_width = m_height = 0;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    created = true;
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    // Starting the decoder allocates by the declared size (a progressive file holds
    // every coefficient of the picture): the budget comes first.
    if (uint64_t(cinfo.image_width) * uint64_t(cinfo.image_height) > kMaxImagePixels)
        ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    jpeg_start_decompress(&cinfo);
    const int components = cinfo.output_components;
    const uint64_t stride = (uint64_t(cinfo.output_width) * 3 + 3) & ~uint64_t(3);
    if (components != 1 && components != 3 && components != 4)
        ERREXIT(&cinfo, JERR_BAD_J_COLORSPACE);
    if (stride * cinfo.output_height > maxPixelBytes)
        ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                  cinfo.output_width * JDIMENSION(components), 1);
    m_width = int(cinfo.output_width);
    m_height = int(cinfo.output_height);
    try {
        m_pixels.assign(size_t(stride * uint64_t(m_height)), 0);
    } catch (const std::bad_alloc&) {
        ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
    }
    const bool cmyk = components == 4;
    const bool inverted = cmyk && cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION at = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, line, 1);
        uint8_t* row = m_pixels.data() + size_t(m_height - 1 - int(at)) * size_t(stride);
        const JSAMPLE* s = line[0];
        for (int x = 0; x < m_width; ++x) {
            uint8_t* p = row + size_t(x) * 3;
            if (components == 1) {
                p[0] = p[1] = p[2] = s[x];
            } else if (!cmyk) {
                p[0] = s[x * 3 + 2];
                p[1] = s[x * 3 + 1];
                p[2] = s[x * 3];
            } else {
                // Ink to light: each colour is what its ink and the black leave.
                int c = s[x * 4], m = s[x * 4 + 1], y = s[x * 4 + 2], k = s[x * 4 + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    y = 255 - y;
                    k = 255 - k;
                }
                p[0] = uint8_t((y * k + 127) / 255);
                p[1] = uint8_t((m * k + 127) / 255);
                p[2] = uint8_t((c * k + 127) / 255);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (errors.damaged) {
        m_pixels.clear();
        m_width = m_height = 0;
        return false;
    }
    return true;
}

bool CJPEG::WriteBmp(ByteFile& file) const
{
    CDib dib(m_width, m_height, 24);
    if (dib.IsEmpty())
        return false;
    std::memcpy(dib.Bits(), m_pixels.data(), std::min(dib.ImageSize(), m_pixels.size()));
    return dib.WriteBmp(file);
}
