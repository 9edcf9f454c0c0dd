// glyphtool trace FONT IMAGE OUT.csv
//
// Traces a BMP, PNG or JPEG image as the bitmap import does with its default
// options (line limit 40, two curve points per span, height fitted to the em box,
// noise of at most 100/1024 em² removed, no median filter) and writes the outline in
// font units, with the advance width the import gives, as a glyph-point CSV file.

#include "glyphtool.h"

#include "bitmap/dib.h"
#include "bitmap/imagereader.h"
#include "document/contourops.h"
#include "document/kanveldoc.h"
#include "document/kvlcsvfile.h"
#include "geometry/contourtrace.h"
#include "geometry/tracefit.h"
#include "platform/numbers.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kDefaultLineLimit = 40;    // nBSplineLineLimit
constexpr int kDefaultCurvePoints = 2;   // nBSplineNumPoint
constexpr int kDefaultNoiseThreshold = 100;

int Refuse(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

} // namespace

int RunTrace(const QStringList& args)
{
    if (args.size() != 3)
        return VerbUsage("trace FONT IMAGE OUT.csv");
    const std::unique_ptr<CKanvelDoc> doc = OpenToolFont(args[0]);
    if (!doc)
        return 1;
    CDib picture;
    QString message;
    if (!ReadImageFileAsMonochrome(args[1], picture, &message))
        return Refuse(message);
    const int height = picture.AbsHeight();
    const int width = picture.Width();
    if (height < 2)
        return Refuse(QStringLiteral("画像の高さが1ピクセルのため、文字の高さに合わせられません。"));

    CFontBmpInfo tracer;
    if (!tracer.TraceContours(picture.MonoView(), false))
        return Refuse(QStringLiteral("輪郭のトレースに失敗しました。"));

    // Each pixel contour to an outline contour, in image pixels.
    BmpChain traced;
    const std::vector<CGlyphPoint>& contours = tracer.KeptContours();
    BmpChain chain;
    for (const CGlyphPoint& p : contours) {
        chain.push_back(CBmpPoint(p));
        if (!p.IsContourEnd())
            continue;
        BmpChain result;
        TraceBoundaryToContour(chain, result, kDefaultLineLimit, kDefaultCurvePoints, false);
        chain.clear();
        if (result.size() > 2)
            traced.insert(traced.end(), result.begin(), result.end());
    }

    // Fit the image's height to ascent + descent.
    const int ascent = doc->m_nAscent;
    const int descent = doc->m_nDescent;
    const double scale = double(ascent + descent) / double(height - 1);
    const int64_t noise = int64_t(doc->m_head.unitsPerEm) * kDefaultNoiseThreshold / 1024;
    RemoveShortContoursBmp(traced, double(kvnum::Round(double(noise) / (scale * scale))));

    std::vector<CGlyphPoint> outline;
    AppendScaledBmpPoints(traced, outline, scale, 0, -descent);
    const int advance = int(uint16_t(kvnum::Truncate((width - 1) * scale)));
    if (!CKVLCSVFile::WriteGlyphPoints(args[2], outline, advance))
        return 1;
    return 0;
}
