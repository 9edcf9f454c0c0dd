#include "imagefuzzentry.h"

#include "document/dib.h"
#include "document/jpegreader.h"
#include "document/pngreader.h"
#include "geometry/contourtrace.h"
#include "geometry/tracefit.h"
#include "platform/bytefile.h"
#include "platform/exceptions.h"

#include <cstdio>

namespace {

// The readers' byte caps are set at four bytes a pixel of the program's pixel budget,
// so that a declared size is refused by that budget (the check under test), not by a
// cap of the fuzzer's own.
constexpr uint64_t kFuzzMaxPixelBytes = kMaxImagePixels * 4;
// Tracing cost grows with the area: only small pictures are traced.
constexpr int kFuzzMaxTraceSide = 512;

void TracePicture(const CDib& picture)
{
    MemoryFile mono;
    if (!picture.WriteMonochromeBmp(mono))
        return;
    CDib bits;
    if (!bits.ReadBmp(mono) || bits.Width() > kFuzzMaxTraceSide || bits.AbsHeight() > kFuzzMaxTraceSide)
        return;
    CFontBmpInfo tracer;
    if (!tracer.TraceContours(bits.MonoView(), false))
        return;
    BmpChain chain, result;
    for (const CGlyphPoint& p : tracer.KeptContours()) {
        chain.push_back(CBmpPoint(p));
        if (p.IsContourEnd()) {
            TraceBoundaryToContour(chain, result, 40, 2, false);
            chain.clear();
        }
    }
    std::vector<CGlyphPoint> outline;
    AppendScaledBmpPoints(result, outline, 3.7, 0, -120);
}

// Reads a BMP image from the file and traces it; true when it was read.
bool ReadAndTrace(MemoryFile& bmp)
{
    CDib dib;
    if (!dib.ReadBmp(bmp))
        return false;
    TracePicture(dib);
    return true;
}

} // namespace

ImageFuzzOutcome FuzzImageBytes(const uint8_t* data, size_t size)
{
    CDib::maxImageBytes = kFuzzMaxPixelBytes;
    CPNG::maxPixelBytes = kFuzzMaxPixelBytes;
    CJPEG::maxPixelBytes = kFuzzMaxPixelBytes;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bool read = false;
    try {
        MemoryFile asBmp(bytes);
        read = ReadAndTrace(asBmp) || read;

        MemoryFile asPng(bytes);
        if (CPNG::IsPng(asPng)) {
            CPNG png;
            MemoryFile bmp;
            if (png.Read(asPng) && png.WriteBmp(bmp))
                read = ReadAndTrace(bmp) || read;
        }

        if (size > 0) {
            // libjpeg reads through stdio: the bytes as a memory stream.
            QByteArray copy = bytes;
            FILE* file = fmemopen(copy.data(), size_t(copy.size()), "rb");
            if (file) {
                CJPEG jpeg;
                const bool decoded = jpeg.Read(file);
                std::fclose(file);
                MemoryFile bmp;
                if (decoded && jpeg.WriteBmp(bmp))
                    read = ReadAndTrace(bmp) || read;
            }
        }
    } catch (const KvException&) {
        // A memory exception for a picture that does not fit: refused.
    }
    return read ? ImageFuzzOutcome::Read : ImageFuzzOutcome::Refused;
}
