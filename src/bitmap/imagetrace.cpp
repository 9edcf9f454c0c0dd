// The image import traced without its window.

#include "bitmap/imagetrace.h"

#include "bitmap/dib.h"
#include "bitmap/imagereader.h"
#include "document/contourops.h"
#include "geometry/contourtrace.h"
#include "geometry/tracefit.h"
#include "platform/bytefile.h"
#include "platform/settingsstore.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The fallback is put in the variable before the read, and whatever the variable holds afterwards
// is the result. The value travels as an unsigned DWORD, so a stored number above the int range
// comes back negative, and callers have to allow for that.
int ReadSetting(const char* name, int fallback)
{
    uint32_t value = uint32_t(fallback);
    RegReadDWORD(kvsettings::kSectionSettings, QString::fromLatin1(name), value);
    return int(value);
}

} // namespace

// Font units per pixel step. A picture of n rows has n - 1 steps between its first and last row,
// hence the minus one: ascent 880, descent 120 and 101 rows give 1000 / 100 = 10. The extension
// takes its vertical offset off at both top and bottom and ignores fitKind.
double ImageTraceScale(const KvImageTraceOptions& options, const KvImageTraceTarget& target, int width, int height)
{
    double scale = 1.0;
    if (options.extension) {
        if (height > 1)
            scale = double(target.ascent + target.descent - 2 * options.offsetY) / double(height - 1);
    } else if (options.fitKind == 0) {
        if (height > 1)
            scale = double(target.ascent + target.descent) / double(height - 1);
    } else if (options.fitKind == 1) {
        if (width > 1 && target.glyphAdvance >= 0)
            scale = double(target.glyphAdvance) / double(width - 1);
    }
    // A picture one pixel high or wide, another fitKind or offsets larger than the em must not
    // give a zero or mirrored outline, so such cases are traced at one unit per pixel.
    return scale > 0.0 ? scale : 1.0;
}

// The kept points form one flat list in which the last point of each contour is flagged, so a
// chain is gathered up to that flag, converted and emptied for the next one.
BmpChain ConvertTracedContours(const CFontBmpInfo& tracer, const KvImageTraceOptions& options, bool pixelSteps)
{
    BmpChain traced;
    BmpChain chain;
    for (const CGlyphPoint& p : tracer.KeptContours()) {
        chain.push_back(CBmpPoint(p));
        if (!p.IsContourEnd())
            continue;
        BmpChain result;
        TraceBoundaryToContour(chain, result, options.lineLimit, options.curvePoints, pixelSteps);
        // Two points or fewer enclose no area, so such a contour is dropped here.
        if (result.size() > 2)
            traced.insert(traced.end(), result.begin(), result.end());
        chain.clear();
    }
    return traced;
}

void RemoveTraceNoise(BmpChain& traced, const KvImageTraceOptions& options, const KvImageTraceTarget& target,
                      double scale)
{
    if (!options.deleteNoise)
        return;
    // The threshold counts 1024ths of the em: with 1000 units per em and a threshold of 100 this
    // is about 97.
    const double units = double((target.unitsPerEm * options.noiseThreshold) / 1024);
    // The contours are still in pixels at this point, so the limit is divided by the scale
    // squared: 97 at scale 10 gives 0.97, rounded to 1. Call this before PlaceTracedContours.
    RemoveShortContoursBmp(traced, std::round(units / (scale * scale)));
}

void PlaceTracedContours(const BmpChain& traced, const KvImageTraceOptions& options,
                         const KvImageTraceTarget& target, int width, int height, std::vector<CGlyphPoint>& points,
                         int32_t& advanceWidth)
{
    const double scale = ImageTraceScale(options, target, width, height);
    const int dx = options.extension ? options.offsetX : 0;
    // Moving down by the descent puts the picture's lowest row on the descent line instead of on
    // the baseline.
    const int dy = options.extension ? options.offsetY - target.descent : -target.descent;
    AppendScaledBmpPoints(traced, points, scale, dx, dy);
    advanceWidth = -1;
    // Fitting by height lets the picture decide the width: 51 columns at scale 10 give 500. In the
    // other modes -1 stays, meaning that no width was derived.
    if (!options.extension && options.fitKind == 0)
        advanceWidth = int32_t(uint16_t(double(width - 1) * scale));
}

KvImageTraceOptions KvImageTraceOptions::FromSettings()
{
    KvImageTraceOptions options;
    options.curvePoints = ReadSetting("nBSplineNumPoint", options.curvePoints);
    options.lineLimit = ReadSetting("nBSplineLineLimit", options.lineLimit);
    options.fitKind = ReadSetting("nBmpOptionFitKind", options.fitKind);
    options.deleteNoise = ReadSetting("bBmpOptionDeleteNoise", 1) != 0;
    // The comparison is unsigned, so a negative stored value such as -1 becomes huge and ends at
    // 1000.
    options.noiseThreshold = int(std::min<uint32_t>(uint32_t(ReadSetting("nBmpOptionNoiseThreshold", 100)), 1000u));
    options.medianFilter = ReadSetting("bBmpOptionMedianFilter", 0) != 0;
    options.medianAperture = ClampMedianAperture(ReadSetting("nBmpOptionMedianFilterSize", 5));
    options.extension = ReadSetting("EnableBmpTraceExtention", 0) == 1;
    // The offsets are read with the extension on; otherwise the structure's own defaults stay.
    if (options.extension) {
        options.offsetX = ReadSetting("BmpTraceOffsetX", 0);
        options.offsetY = ReadSetting("BmpTraceOffsetY", 0);
    }
    return options;
}

namespace {

// The trace of a one-bit picture, bottom-up, placed in the font.
bool TraceMonochromePicture(CDib& picture, const KvImageTraceOptions& options, const KvImageTraceTarget& target,
                            std::vector<CGlyphPoint>& points, int32_t& advanceWidth)
{
    if (options.medianFilter && !picture.MedianFilter(options.medianAperture))
        return false;
    // The size is taken after the filter, from the same picture that is traced, because both the
    // noise limit and the placement depend on it.
    const int width = picture.Width();
    const int height = picture.AbsHeight();

    CFontBmpInfo tracer;
    if (!tracer.TraceContours(picture.MonoView(), false))
        return false;
    BmpChain traced = ConvertTracedContours(tracer, options);
    RemoveTraceNoise(traced, options, target, ImageTraceScale(options, target, width, height));
    PlaceTracedContours(traced, options, target, width, height, points, advanceWidth);
    return true;
}

} // namespace

bool TraceImageFile(const QString& path, const KvImageTraceOptions& options, const KvImageTraceTarget& target,
                    std::vector<CGlyphPoint>& points, int32_t& advanceWidth, QString* message)
{
    // The results are reset first, so a file that cannot be read leaves no outline and no width
    // from an earlier call.
    points.clear();
    advanceWidth = -1;
    CDib picture;
    if (!ReadImageFileAsMonochrome(path, picture, message))
        return false;
    // Once the file is read the message is emptied, so a trace that fails after this returns false
    // with no text.
    if (message)
        message->clear();
    return TraceMonochromePicture(picture, options, target, points, advanceWidth);
}

bool TracePictureBytes(const QByteArray& bytes, const KvImageTraceOptions& options, const KvImageTraceTarget& target,
                       std::vector<CGlyphPoint>& points)
{
    points.clear();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    // Transparency on white, then the picture as a BMP file image that the program's
    // own reader checks and makes black and white as an imported file is.
    QImage opaque(image.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the white must be laid down before the picture is
    // drawn over it.
    opaque.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    QBuffer bmp;
    bmp.open(QIODevice::WriteOnly);
    if (!opaque.save(&bmp, "BMP"))
        return false;
    try {
        MemoryFile colour(bmp.data());
        CDib read;
        if (!read.ReadBmp(colour, nullptr, false))
            return false;
        MemoryFile mono;
        if (!read.WriteMonochromeBmp(mono))
            return false;
        CDib picture;
        if (!picture.ReadBmp(mono, nullptr, false))
            return false;
        // A negative height marks rows stored from the top down. The trace expects them bottom-up,
        // so the rows are turned over and the header is made to agree.
        if (picture.Height() < 0) {
            picture.FlipVertical();
            picture.Header()->biHeight = picture.AbsHeight();
        }
        // The derived width is dropped, as this function has no output for it.
        int32_t advanceWidth = -1;
        return TraceMonochromePicture(picture, options, target, points, advanceWidth);
    } catch (const std::exception&) {
        // The exception may come after some points were appended, so they are removed.
        points.clear();
        return false;
    }
}
