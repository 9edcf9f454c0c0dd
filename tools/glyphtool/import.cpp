// glyphtool import FONT FILE OUT.csv
//
// Imports an SVG drawing, a metafile (EMF, WMF or placeable WMF) or a glyph-point
// CSV file as the import commands do, into an empty glyph in FONT's metrics, and
// writes the outline (with the glyph's advance width) as a glyph-point CSV file.

#include "glyphtool.h"

#include "document/kanveldoc.h"
#include "document/kvlcsvfile.h"
#include "interchange/metafileimport.h"
#include "interchange/svgimport.h"

#include <QFileInfo>

#include <cstdio>

namespace {

// An outline edit window on view state 0 is active.
class ImportFrame final : public KvDocumentFrame {
public:
    int32_t ActiveViewIndex(const CKanvelDoc&) const override { return 0; }
};

constexpr double kDefaultTolerance = 0.8;   // the import dialog's slider at 8

} // namespace

int RunImport(const QStringList& args)
{
    if (args.size() != 3)
        return VerbUsage("import FONT FILE OUT.csv");
    std::unique_ptr<CKanvelDoc> doc = OpenToolFont(args[0]);
    if (!doc)
        return 1;
    ImportFrame frame;
    KvDocumentFrame* previous = SetDocumentFrame(&frame);
    CCharData& chr = doc->m_arrViewData.at(0).m_charData;
    chr.m_arrPoints.clear();
    chr.m_bWidthLock = 0;

    const QString path = args[1];
    const QString suffix = QFileInfo(path).suffix().toLower();
    bool imported = false;
    bool known = true;
    if (suffix == QLatin1String("svg")) {
        imported = ImportSvgFile(*doc, path, kDefaultTolerance, true);
    } else if (suffix == QLatin1String("emf") || suffix == QLatin1String("wmf")) {
        imported = ConvertEnhMetafileToPoints(*doc, path, kDefaultTolerance, true);
    } else if (suffix == QLatin1String("csv")) {
        imported = doc->ReadPointsCsvFile(path, true);
        if (!imported && QFileInfo(path).isFile())
            std::fprintf(stderr, "%s\n", kImportReadFailedMessage);
    } else {
        known = false;
        std::fprintf(stderr, "glyphtool import: %s is no SVG, EMF, WMF or CSV file\n", qPrintable(path));
    }
    SetDocumentFrame(previous);
    if (!imported) {
        // The import's own message gives the cause; this line names the file it was of.
        if (known)
            std::fprintf(stderr, "glyphtool import: nothing was imported from %s\n", qPrintable(path));
        return 1;
    }
    std::vector<CGlyphPoint> points = chr.m_arrPoints;
    for (CGlyphPoint& p : points)
        p.flags &= uint16_t(~kPointSelected);
    return CKVLCSVFile::WriteGlyphPoints(args[2], points, chr.m_nAdvanceWidth) ? 0 : 1;
}
