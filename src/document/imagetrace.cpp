// The image import traced without its window.

#include "document/imagetrace.h"

#include "document/dib.h"
#include "document/imagereader.h"
#include "document/contourops.h"
#include "geometry/contourtrace.h"
#include "geometry/tracefit.h"
#include "platform/bytefile.h"
#include "platform/settingsstore.h"

#include <algorithm>
#include <cmath>

namespace {

int ReadSetting(const char* name, int fallback)
{
    // The fallback is put in first, so it is what comes back when the read leaves value alone.
    // Negative settings survive the trip through uint32_t.
    uint32_t value = uint32_t(fallback);
    RegReadDWORD(kvsettings::kSectionSettings, QString::fromLatin1(name), value);
    return int(value);
}

} // namespace

double ImageTraceScale(const KvImageTraceOptions& options, const KvImageTraceTarget& target, int width, int height)
{
    // A picture of n pixels spans n - 1 steps. With ascent 880, descent 120 and height 201 that
    // gives 1000 / 200 = 5 units a pixel; with the extension and an offsetY of 50 it is 900 / 200
    // = 4.5. The extension is tested first and makes fitKind irrelevant.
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
    // Offsets that use up the whole em, or an advance of 0, give no usable scale. Falling back to
    // 1 also keeps RemoveTraceNoise from dividing by zero.
    return scale > 0.0 ? scale : 1.0;
}

BmpChain ConvertTracedContours(const CFontBmpInfo& tracer, const KvImageTraceOptions& options, bool pixelSteps)
{
    BmpChain traced;
    BmpChain chain;
    // The tracer gives its contours as one run of points, so points are collected until an end
    // point completes a contour, which is then fitted by itself.
    for (const CGlyphPoint& p : tracer.KeptContours()) {
        chain.push_back(CBmpPoint(p));
        if (!p.IsContourEnd())
            continue;
        BmpChain result;
        TraceBoundaryToContour(chain, result, options.lineLimit, options.curvePoints, pixelSteps);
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
    const double units = double((target.unitsPerEm * options.noiseThreshold) / 1024);
    // The threshold is an area in font units, but the contours are still in pixels, hence the
    // division by the scale squared. With 1000 units per em, a threshold of 100 and a scale of 5,
    // units is 97 after the integer division, and 97 / 25 rounds to 4 square pixels.
    RemoveShortContoursBmp(traced, std::round(units / (scale * scale)));
}

void PlaceTracedContours(const BmpChain& traced, const KvImageTraceOptions& options,
                         const KvImageTraceTarget& target, int width, int height, std::vector<CGlyphPoint>& points,
                         int32_t& advanceWidth)
{
    const double scale = ImageTraceScale(options, target, width, height);
    const int dx = options.extension ? options.offsetX : 0;
    // With a descent of 120 the shift is -120, or -70 with the extension and an offsetY of 50.
    const int dy = options.extension ? options.offsetY - target.descent : -target.descent;
    AppendScaledBmpPoints(traced, points, scale, dx, dy);
    advanceWidth = -1;
    // Only the fit to the em height takes the advance from the picture: a width of 151 at 5 units
    // a pixel gives 750.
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
    // A negative stored value is huge as unsigned and so ends at 1000 too.
    options.noiseThreshold = int(std::min<uint32_t>(uint32_t(ReadSetting("nBmpOptionNoiseThreshold", 100)), 1000u));
    options.medianFilter = ReadSetting("bBmpOptionMedianFilter", 0) != 0;
    options.medianAperture = ClampMedianAperture(ReadSetting("nBmpOptionMedianFilterSize", 5));
    options.extension = ReadSetting("EnableBmpTraceExtention", 0) == 1;
    if (options.extension) {
        options.offsetX = ReadSetting("BmpTraceOffsetX", 0);
        options.offsetY = ReadSetting("BmpTraceOffsetY", 0);
    }
    return options;
}

bool TraceMonochromePicture(CDib& picture, const KvImageTraceOptions& options, const KvImageTraceTarget& target,
                            std::vector<CGlyphPoint>& points, int32_t& advanceWidth)
{
    if (options.medianFilter && !picture.MedianFilter(options.medianAperture))
        return false;
    const int width = picture.Width();
    const int height = picture.AbsHeight();

    CFontBmpInfo tracer;
    if (!tracer.TraceContours(picture.MonoView(), false))
        return false;
    tracer.KeepOnlyKeptContours();
    BmpChain traced = ConvertTracedContours(tracer, options);
    RemoveTraceNoise(traced, options, target, ImageTraceScale(options, target, width, height));
    PlaceTracedContours(traced, options, target, width, height, points, advanceWidth);
    return true;
}

bool TraceImageFile(const QString& path, const KvImageTraceOptions& options, const KvImageTraceTarget& target,
                    std::vector<CGlyphPoint>& points, int32_t& advanceWidth, QString* message)
{
    // Cleared first, because placing appends to points; a failure below then leaves no contours
    // and no advance.
    points.clear();
    advanceWidth = -1;
    CDib picture;
    if (!ReadImageFileAsMonochrome(path, picture, message))
        return false;
    if (message)
        message->clear();
    return TraceMonochromePicture(picture, options, target, points, advanceWidth);
}
