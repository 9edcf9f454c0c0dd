// glyphtool trace [OPTIONS] FONT IMAGE OUT.csv
//
// Traces a BMP, PNG or JPEG image as the image import's window does when it finishes
// into a glyph, and writes what finishing hands the editor: the outline in font units
// with the advance width the glyph takes (-1: it keeps its own), as a glyph-point CSV
// file. The options are those of the trace options dialog; without them its defaults
// hold (two curve points, line limit 40, height fitted to the em box, noise of at
// most 100/1024 em² removed, no median filter):
//   --fit N            0 fit the height, 1 the advance width (of no glyph here: one
//                      pixel is one unit), 2 one pixel one unit
//   --noise N          remove contours of at most N/1024 em² (1..1000); 0 keeps all
//   --median N         median filter of aperture N (odd, 3..9) before tracing; 0 none
//   --curve-points N   curve points per span (1..4)
//   --line-limit N     straight-line limit (10..100)

#include "glyphtool.h"

#include "document/imagetrace.h"
#include "document/kanveldoc.h"
#include "document/kvlcsvfile.h"

#include <cstdio>

namespace {

constexpr const char* kTraceUsage =
    "trace [--fit 0|1|2] [--noise N] [--median N] [--curve-points N] [--line-limit N] FONT IMAGE OUT.csv";

int RefuseTrace(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

// The value of an option in [low, high]; false when it is missing or out of range.
bool TakeOptionValue(const QStringList& args, qsizetype& i, int low, int high, int& value)
{
    if (i + 1 >= args.size())
        return false;
    bool ok = false;
    value = args[++i].toInt(&ok);
    return ok && value >= low && value <= high;
}

} // namespace

int RunTrace(const QStringList& args)
{
    KvImageTraceOptions options;   // the dialog's defaults
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        int value = 0;
        if (a == QLatin1String("--fit")) {
            if (!TakeOptionValue(args, i, 0, 2, value))
                return VerbUsage(kTraceUsage);
            options.fitKind = value;
        } else if (a == QLatin1String("--noise")) {
            if (!TakeOptionValue(args, i, 0, 1000, value))
                return VerbUsage(kTraceUsage);
            options.deleteNoise = value > 0;
            if (value > 0)
                options.noiseThreshold = value;
        } else if (a == QLatin1String("--median")) {
            if (!TakeOptionValue(args, i, 0, 9, value) || (value != 0 && (value < 3 || value % 2 == 0)))
                return VerbUsage(kTraceUsage);
            options.medianFilter = value > 0;
            if (value > 0)
                options.medianAperture = value;
        } else if (a == QLatin1String("--curve-points")) {
            if (!TakeOptionValue(args, i, 1, 4, value))
                return VerbUsage(kTraceUsage);
            options.curvePoints = value;
        } else if (a == QLatin1String("--line-limit")) {
            if (!TakeOptionValue(args, i, 10, 100, value))
                return VerbUsage(kTraceUsage);
            options.lineLimit = value;
        } else if (a.startsWith(QLatin1String("--"))) {
            return VerbUsage(kTraceUsage);
        } else {
            files << a;
        }
    }
    if (files.size() != 3)
        return VerbUsage(kTraceUsage);
    // Only the em box is needed: the font's other tables are not read.
    const std::unique_ptr<CKanvelDoc> doc = OpenToolFontMetrics(files[0]);
    if (!doc)
        return 1;
    KvImageTraceTarget target;
    target.ascent = doc->m_nAscent;
    target.descent = doc->m_nDescent;
    target.unitsPerEm = doc->m_head.unitsPerEm;
    std::vector<CGlyphPoint> outline;
    int32_t advance = -1;
    QString message;
    if (!TraceImageFile(files[1], options, target, outline, advance, &message))
        return RefuseTrace(message.isEmpty() ? QStringLiteral("輪郭のトレースに失敗しました。") : message);
    if (!CKVLCSVFile::WriteGlyphPoints(files[2], outline, advance))
        return 1;
    return 0;
}
