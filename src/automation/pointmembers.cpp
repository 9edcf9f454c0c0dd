// The document object's members for points, selection, the outline editor's
// commands, import, export and filters.

#include "automation/applicationobject.h"
#include "automation/automationerrors.h"
#include "automation/documentobject.h"
#include "commands/contourcommands.h"
#include "commands/glyphclipboard.h"
#include "commands/pointcommands.h"
#include "document/contourops.h"
#include "document/kanveldoc.h"
#include "document/kvlcsvfile.h"
#include "editview/activeedit.h"
#include "editview/kanvelview.h"
#include "editview/selectiontransform.h"
#include "geometry/overlapremoval.h"
#include "platform/host.h"
#include "platform/regularfile.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "interchange/metafileimport.h"
#include "shell/fileimport.h"
#include "shell/glyphfilterrun.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"
#include "shell/pluginlist.h"

#include <QFile>

#include <cmath>

void KvDocumentObject::AddPoint(int16_t x, int16_t y, int16_t flags)
{
    CKanvelView* v = EditView();
    if (!v)
        return;
    CCharData& c = v->CurrentChar();
    std::vector<CGlyphPoint>& points = c.m_arrPoints;
    const bool lastEnds = points.empty() || (points.back().flags & kPointContourEnd);
    if (!points.empty()) {
        if ((flags & 2) && !lastEnds)
            RaiseAutomationError(2001);
        // The open contour's start (the nearest start walking back, else the first
        // point) must lie before the last point: that is, the last point is no start
        // and there are two. Told from the last point alone, so that a point costs the
        // same however long its contour.
        if (!(flags & 2) && (flags & 4)
            && (points.size() < 2 || (points.back().flags & kPointContourStart)))
            RaiseAutomationError(2002);
    }
    const int16_t effective = lastEnds ? int16_t(3) : flags;
    const uint16_t stored = StoredPointFlags(effective);
    points.emplace_back(x, y, stored);
    if (stored & kPointContourStart) {
        c.m_nToolMode = kToolOnCurvePoint;
        c.m_bContourClosed = 0;
    } else if (stored & kPointContourEnd) {
        c.m_nToolMode = kToolSelect;
        c.m_bContourClosed = 1;
    } else {
        c.m_nToolMode = (stored & kPointOnCurve) ? kToolOnCurvePoint : kToolOffCurvePoint;
        c.m_bContourClosed = 0;
    }
    MarkChanged(*v);
}

bool KvDocumentObject::GetPoint(int32_t index, int16_t& x, int16_t& y, int16_t& flags)
{
    CKanvelView* v = EditView();
    if (!v)
        return false;
    const std::vector<CGlyphPoint>& points = v->CurrentChar().m_arrPoints;
    if (index < 0 || size_t(index) >= points.size())
        RaiseAutomationError(2008);
    const CGlyphPoint& p = points[size_t(index)];
    x = p.x;
    y = p.y;
    flags = AutomationPointFlags(p.flags);
    return true;
}

void KvDocumentObject::MovePoint(int32_t index, int16_t x, int16_t y)
{
    CKanvelView* v = EditView();
    if (!v)
        return;
    std::vector<CGlyphPoint>& points = v->CurrentChar().m_arrPoints;
    if (index < 0 || size_t(index) >= points.size())
        RaiseAutomationError(2008);
    CGlyphPoint& p = points[size_t(index)];
    p.x = x;
    p.y = y;
    if (p.flags & kPointSelected)
        v->Selection().ComputeSelectionBox();
    MarkChanged(*v);
}

void KvDocumentObject::MoveSelectedPoint(int16_t dx, int16_t dy)
{
    CKanvelView* v = EditView();
    if (!v)
        return;
    std::vector<CGlyphPoint>& points = v->CurrentChar().m_arrPoints;
    // Checked wide first: a move that would wrap a coordinate changes nothing.
    for (const CGlyphPoint& p : points) {
        if (!(p.flags & kPointSelected))
            continue;
        const int x = p.x + dx;
        const int y = p.y + dy;
        if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX)
            RaiseAutomationError(2010);
    }
    for (CGlyphPoint& p : points) {
        if (p.flags & kPointSelected) {
            p.x = int16_t(p.x + dx);
            p.y = int16_t(p.y + dy);
        }
    }
    v->Selection().ComputeSelectionBox();
    MarkChanged(*v);
}

void KvDocumentObject::Select(int32_t first, int32_t last)
{
    CKanvelView* v = EditView();
    if (!v || !PassContourGate(false))
        return;
    std::vector<CGlyphPoint>& points = v->CurrentChar().m_arrPoints;
    if (first >= 0) {
        for (int64_t i = first; i <= last && i < int64_t(points.size()); ++i)
            points[size_t(i)].flags |= kPointSelected;
    }
    v->Selection().UpdateSelectionBox(true);
    v->viewport()->update();
    Doc().CommitAndRefreshGridView();
}

void KvDocumentObject::RunGatedCommand(int commandId, bool zeroToo, bool gate)
{
    if (!EditView())
        return;
    if (gate && !PassContourGate(zeroToo))
        return;
    CommandRouter().Execute(commandId);
}

void KvDocumentObject::DeleteOverlapOutline()
{
    CKanvelView* v = EditView();
    if (!v || !PassContourGate(false))
        return;
    std::unique_ptr<KvActiveEdit> edit = EditOfView(*v);
    if (!CanEditDeleteOverlap(*edit))
        return;
    const int removal = DeleteOverlapOf(*edit);
    if (removal == kOverlapTooComplex) {
        CurrentHost().MessageBox(kOverlapTooComplexText.arg(qulonglong(kMaxOverlapCrossings)), KvHost::Buttons::Ok,
                                 KvHost::Icon::Warning);
    } else if (removal == kOverlapFailed) {
        RaiseAutomationError(kAutoErrOverlapRefused);
    }
}

void KvDocumentObject::Scaling(int16_t cx, int16_t cy, int16_t px, int16_t py)
{
    CKanvelView* v = EditView();
    if (!v)
        return;
    CViewData& data = v->ViewData();
    std::vector<CGlyphPoint>& points = data.m_charData.m_arrPoints;
    auto scale = [](int value, int centre, int percent) {
        const double r = double(value - centre) * percent / 100.0 + centre;
        return std::llround(r);   // halves away from zero
    };
    auto fits = [](long long value) { return value >= INT16_MIN && value <= INT16_MAX; };
    // Worked out wide and checked before anything moves: no coordinate wraps.
    std::vector<CGlyphPoint> scaled = points;
    for (CGlyphPoint& p : scaled) {
        if (!(p.flags & kPointSelected))
            continue;
        const long long x = scale(p.x, cx, px);
        const long long y = scale(p.y, cy, py);
        if (!fits(x) || !fits(y))
            RaiseAutomationError(2010);
        p.x = int16_t(x);
        p.y = int16_t(y);
    }
    points = std::move(scaled);
    data.m_nTransformCenterX = int32_t(scale(data.m_nTransformCenterX, cx, px));
    data.m_nTransformCenterY = int32_t(scale(data.m_nTransformCenterY, cy, py));
    v->Selection().ComputeSelectionBox();
    // Marked modified: an unmarked edit would never reach the saved font.
    MarkChanged(*v);
}

void KvDocumentObject::DeleteNoise(int32_t threshold)
{
    CKanvelView* v = EditView();
    if (!v)
        return;
    if (RemoveShortContours(v->CurrentChar().m_arrPoints, double(threshold)))
        v->CurrentChar().m_bModified = 1;
}

void KvDocumentObject::MoveSelectedPointToCenter(bool horizontal, bool vertical)
{
    CKanvelView* v = EditView();
    if (!v)
        return;
    std::unique_ptr<KvActiveEdit> edit = EditOfView(*v);
    CenterSelection(*edit, horizontal, vertical);
}

namespace {

// A file that cannot be opened is an error the script hears of.
void RequireReadableFile(const QString& path)
{
    QFile file(path);
    if (!OpenRegularFileForReading(file))
        RaiseAutomationError(kAutoErrFileOpen);
    file.close();
}

} // namespace

void KvDocumentObject::ImportCsv(const QString& path)
{
    if (!EditView())
        return;
    RequireReadableFile(path);
    // So is a line that is no point: the file is refused whole and the script told
    // which line, as the window tells the user.
    int refusedLine = 0;
    if (!Doc().ReadPointsCsvFile(path, false, &refusedLine) && refusedLine > 0)
        throw KvAutomationError(kAutoErrNotPointLine, CKVLCSVFile::BadLineText(path, refusedLine));
}

void KvDocumentObject::ExportCsv(const QString& path, bool withWidth)
{
    if (!EditView())
        return;
    if (!Doc().WritePointsCsvFile(path, withWidth))
        RaiseAutomationError(kAutoErrSaveFailed);
}

void KvDocumentObject::ImportBmp(const QString& path)
{
    if (!EditView())
        return;
    RequireReadableFile(path);
    // Traced into the glyph of the edit window active now, within the call: no tracing
    // window is left for the user, nor for the members called after this one.
    CMainFrame* frame = Frame();
    const KvImageImportResult result = frame ? frame->ImportImageFile(path, false) : KvImageImportResult{};
    switch (result.outcome) {
    case KvImageImportResult::Added:
    case KvImageImportResult::NothingTraced:
        return;
    case KvImageImportResult::NoGlyph:
        RaiseAutomationError(2014);
    case KvImageImportResult::Unreadable:
        if (result.message.isEmpty())
            RaiseAutomationError(kAutoErrFileUnreadable);
        throw KvAutomationError(kAutoErrFileUnreadable, result.message);
    }
}

void KvDocumentObject::ImportEnhMetaFile(const QString& path, int16_t scale)
{
    if (!EditView())
        return;
    const int clamped = std::clamp<int>(scale, 1, 2);
    ConvertEnhMetafileToPoints(Doc(), path, double(clamped), true);
}

void KvDocumentObject::PasteFont(const QString& face, int16_t codeType, int32_t code)
{
    if (!EditView())
        return;
    if (!PassContourGate(true))
        return;
    const int32_t kind = CodeKindOfAutomationType(codeType);
    if (face.isEmpty() || face.size() > 31)
        RaiseAutomationError(1002);
    // Shift-JIS codes go as they are, JIS codes as their Shift-JIS form, Unicode as
    // Unicode (the platform reads a face's characters by Unicode).
    uint32_t value = uint32_t(code);
    if (kind == kCodeTypeJIS)
        value = Doc().CodeToShiftJIS(value, kCodeTypeJIS, Doc().m_nFontKind);
    std::unique_ptr<KvActiveEdit> edit = ActiveEditOf(Doc());
    if (!edit)
        return;
    // A face that is not installed, or lacks the character, adds nothing: the user is
    // told, as the window's import tells it.
    ImportGlyphFromFontOrSay(*edit, face, value, kind == kCodeTypeUnicode, 0);
}

void KvDocumentObject::DoFilter(const QString& name)
{
    CKanvelView* v = EditView();
    if (!v)
        return;
    const std::vector<DynamicMenuDef>& filters = m_application.App().Plugins().Filters();
    for (const DynamicMenuDef& filter : filters) {
        if (filter.name == name) {   // exact, letter case kept
            RunGlyphFilter(*v, filter, Frame());
            return;
        }
    }
    RaiseAutomationError(2004);
}
