// The document's SVG and metafile imports: a file read into contours, then added to
// the active outline glyph as one undoable step.

#include "interchange/metafileimport.h"
#include "interchange/svgimport.h"

#include "document/kanveldoc.h"
#include "platform/bytefile.h"
#include "platform/exceptions.h"
#include "platform/host.h"

namespace {

void ShowReadFailed(bool showMessages)
{
    if (showMessages)
        CurrentHost().MessageBox(QString::fromUtf8(kImportReadFailedMessage), KvHost::Buttons::Ok,
                                 KvHost::Icon::Warning);
}

} // namespace

bool ImportSvgFile(CKanvelDoc& doc, const QString& path, double tolerance, bool showMessages)
{
    if (CurrentDocumentFrame().ActiveViewIndex(doc) < 0)
        return false;
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const KvException&) {
        ShowReadFailed(showMessages);
        return false;
    }
    SvgOutline outline;
    if (ReadSvgOutline(bytes, doc.m_nAscent, doc.m_nDescent, tolerance, outline) != SvgReadResult::Ok) {
        ShowReadFailed(showMessages);
        return false;
    }
    return doc.AppendImportedOutline(std::move(outline.points), outline.advanceWidth,
                                     CKanvelDoc::kImportCleanPoints | CKanvelDoc::kImportFixWholeGlyph |
                                         CKanvelDoc::kImportSelectTool);
}

bool ConvertEnhMetafileToPoints(CKanvelDoc& doc, const QString& path, double tolerance, bool showMessages)
{
    if (CurrentDocumentFrame().ActiveViewIndex(doc) < 0)
        return false;
    std::vector<CGlyphPoint> points;
    if (!ImportMetafileContours(path, doc.m_nAscent, doc.m_nDescent, 0, tolerance, points)) {
        ShowReadFailed(showMessages);
        return false;
    }
    return doc.AppendImportedOutline(std::move(points), -1, CKanvelDoc::kImportFixNewContours);
}
