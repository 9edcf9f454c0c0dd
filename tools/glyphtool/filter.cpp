// glyphtool filter FONT CODE PLUGIN OUT.csv
//
// The glyph of CODE (hexadecimal Unicode) run through a filter plug-in as the Filter
// menu runs it on the active glyph (its settings as the plug-in has stored them),
// and the result written as a glyph-point CSV file with the glyph's advance width.
// A result the host drops (no usable outline) for a glyph that had one is said,
// nothing is written and the exit status is 1.

#include "glyphtool.h"

#include "document/glyphfilter.h"
#include "document/kanveldoc.h"
#include "document/kvlcsvfile.h"
#include "platform/pluginlibrary.h"

#include <QFileInfo>

#include <cstdio>

int RunFilter(const QStringList& args)
{
    if (args.size() != 4)
        return VerbUsage("filter FONT CODE PLUGIN OUT.csv");
    bool ok = false;
    const uint32_t code = args[1].toUInt(&ok, 16);
    if (!ok)
        return VerbUsage("filter FONT CODE PLUGIN OUT.csv");
    std::unique_ptr<CKanvelDoc> doc = OpenToolFont(args[0]);
    if (!doc)
        return 1;
    const uint16_t glyph = doc->FindGlyphIndex(code, 0, kCodeTypeUnicode, false);
    if (glyph == kNoGlyph) {
        std::fprintf(stderr, "U+%04X has no glyph\n", code);
        return 1;
    }
    std::vector<CGlyphPoint> points;
    doc->ReadGlyph(points, code, 0, kCodeTypeUnicode, false, doc->m_fontFile.Reader());

    PluginLibrary library;
    if (!library.Load(QFileInfo(args[2]).absoluteFilePath()) || !library.Initialize() || !library.Convert()) {
        std::fprintf(stderr, "%s\n", qPrintable(library.ErrorString().isEmpty() ? args[2] : library.ErrorString()));
        return 1;
    }
    if (library.Initialize()(kFilterInitializeVersion, kFilterInitializeScale) == 0) {
        ShowFilterErrorMessage(library);
        return 1;
    }
    KvFilterMetrics metrics;
    metrics.unitsPerEm = doc->m_head.unitsPerEm;
    metrics.ascent = doc->m_nAscent;
    metrics.descent = doc->m_nDescent;
    metrics.advance = doc->GetAdvanceWidth(glyph);
    const bool hadOutline = !points.empty();
    const KvFilterOutcome outcome = ConvertOutlineWithFilter(library, metrics, points, false);
    if (library.Shutdown())
        library.Shutdown()();
    if (outcome == KvFilterOutcome::Failed || outcome == KvFilterOutcome::NotRun)
        return 1;
    // A glyph without points stays empty whatever the filter answers; an outline the
    // filter's answer would have replaced is kept, and that is said.
    if (outcome == KvFilterOutcome::Dropped && hadOutline) {
        // The window leaves the glyph as it was; no outline comes of the run here.
        std::fprintf(stderr, "%s: the filter's result is no usable outline (a contour of fewer than three points, or none); "
                             "nothing was written\n", qPrintable(args[2]));
        return 1;
    }
    return CKVLCSVFile::WriteGlyphPoints(args[3], points, int32_t(metrics.advance)) ? 0 : 1;
}
