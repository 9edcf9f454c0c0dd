// Outlines brought into the active glyph from files, and the glyph-point CSV export.

#include "document/kanveldoc.h"

#include "document/contourops.h"
#include "document/kvlcsvfile.h"
#include "document/toolmode.h"
#include "geometry/contourpath.h"
#include "geometry/overlapremoval.h"
#include "platform/checkedarray.h"
#include "platform/fileerrors.h"
#include "platform/host.h"

#include <algorithm>

namespace {

// One undo step: the history after the current position is dropped and the
// character as it now stands becomes the newest snapshot.
void PushSnapshot(CViewData& view)
{
    if (view.m_nUndoPos + 1 < int32_t(view.m_arrUndo.size()))
        view.m_arrUndo.erase(view.m_arrUndo.begin() + std::max(0, view.m_nUndoPos + 1), view.m_arrUndo.end());
    view.m_arrUndo.push_back(view.m_charData);
    view.m_nUndoPos = int32_t(view.m_arrUndo.size()) - 1;
}

// The selection box of the selected points.
void UpdateSelectionBox(CViewData& view)
{
    bool any = false;
    int32_t left = 0, bottom = 0, right = 0, top = 0;
    for (const CGlyphPoint& p : view.m_charData.m_arrPoints) {
        if (!(p.flags & kPointSelected))
            continue;
        if (!any) {
            left = right = p.x;
            bottom = top = p.y;
            any = true;
        }
        left = std::min<int32_t>(left, p.x);
        right = std::max<int32_t>(right, p.x);
        bottom = std::min<int32_t>(bottom, p.y);
        top = std::max<int32_t>(top, p.y);
    }
    view.m_bSelBoxValid = any ? 1 : 0;
    view.m_nSelLeft = left;
    view.m_nSelBottom = bottom;
    view.m_nSelRight = right;
    view.m_nSelTop = top;
    if (any) {
        view.m_nTransformCenterX = (left + right) / 2;
        view.m_nTransformCenterY = (bottom + top) / 2;
    }
}

} // namespace

bool CKanvelDoc::AppendImportedOutline(std::vector<CGlyphPoint> points, int32_t advanceWidth, uint32_t options)
{
    const int32_t viewIndex = CurrentDocumentFrame().ActiveViewIndex(*this);
    if (viewIndex < 0)
        return false;
    CViewData& view = At(m_arrViewData, viewIndex);
    CCharData& chr = view.m_charData;

    for (CGlyphPoint& p : points)
        p.flags |= kPointSelected;
    if (options & kImportCleanPoints) {
        RemoveZeroLengthCurves(points);
        RemoveDegenerateOffCurvePoints(points);
        RemoveDuplicateOnCurvePoints(points);
        RemoveTinyContours(points);
    }
    if (options & kImportFixNewContours)
        FixContourDirections(points);
    for (CGlyphPoint& p : chr.m_arrPoints)
        p.flags &= uint16_t(~kPointSelected);
    chr.m_arrPoints.insert(chr.m_arrPoints.end(), points.begin(), points.end());
    if (options & kImportFixWholeGlyph)
        FixContourDirections(chr.m_arrPoints);

    if (advanceWidth >= 0 && !chr.m_bWidthLock) {
        const int16_t width = int16_t(std::min<int32_t>(advanceWidth, 32767));
        chr.m_nAdvanceWidth = width;
        if (chr.m_nGlyphIndex != kNoGlyph)
            SetAdvanceWidth(chr.m_nGlyphIndex, uint16_t(width));
        if (m_prefs.bVertCenterIsHalfWidth)
            chr.m_nVertCenter = int16_t(width / 2);
    }

    UpdateSelectionBox(view);
    ClearActiveViewDragCopies();
    if (options & kImportSelectTool) {
        chr.m_nToolMode = kToolSelect;
        chr.m_bContourClosed = 1;
    }
    chr.m_bModified = 1;
    PushSnapshot(view);
    RefreshActiveGridView();
    return true;
}

bool CKanvelDoc::InsertPendingOutline(std::vector<CGlyphPoint> points, int32_t advanceWidth)
{
    const int32_t viewIndex = CurrentDocumentFrame().ActiveViewIndex(*this);
    if (viewIndex < 0)
        return false;
    CViewData& view = At(m_arrViewData, viewIndex);
    CCharData& chr = view.m_charData;
    std::vector<CGlyphPoint>& glyph = chr.m_arrPoints;
    if (!glyph.empty() && !glyph.back().IsContourEnd()) {
        // The open contour is what follows the last complete contour. Its points need
        // not carry a start flag; the last start before them then belongs to a closed
        // contour, which stays.
        size_t openFrom = 0;
        for (size_t i = glyph.size(); i-- > 0;) {
            if (glyph[i].IsContourEnd()) {
                openFrom = i + 1;
                break;
            }
            if (glyph[i].IsContourStart()) {
                openFrom = i;
                break;
            }
        }
        glyph.erase(glyph.begin() + std::ptrdiff_t(openFrom), glyph.end());
        chr.m_bContourClosed = 1;
        chr.m_nToolMode = kToolSelect;
    }
    if (!AppendImportedOutline(std::move(points), advanceWidth,
                               kImportCleanPoints | kImportFixNewContours | kImportSelectTool))
        return false;
    if (m_prefs.bAutoOnRetouchRotate && view.m_bSelBoxValid && view.m_nSelLeft != view.m_nSelRight
        && view.m_nSelTop != view.m_nSelBottom)
        chr.m_nToolMode = kToolRotateSkew;
    return true;
}

bool CKanvelDoc::ReadPointsCsvFile(const QString& path, bool reportErrors, int* refusedLine)
{
    if (refusedLine)
        *refusedLine = 0;
    const int32_t viewIndex = CurrentDocumentFrame().ActiveViewIndex(*this);
    if (viewIndex < 0)
        return false;
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(path, CKVLCSVFile::kMaxGlyphPointsFileBytes);
    } catch (const FileException& e) {
        if (reportErrors)
            ReportFileOpenError(e);
        return false;
    } catch (const MemoryException&) {
        return false;
    }
    // Read onto a copy of the glyph: the file's first point continues a contour the
    // glyph leaves open, and a file that fails half way changes nothing.
    CCharData& chr = At(m_arrViewData, viewIndex).m_charData;
    std::vector<CGlyphPoint> glyph = chr.m_arrPoints;
    const size_t before = glyph.size();
    int width = -1;
    int badLine = 0;
    if (!CKVLCSVFile::ParseGlyphPoints(bytes, glyph, width, &badLine)) {
        if (refusedLine)
            *refusedLine = badLine;
        if (reportErrors)
            CKVLCSVFile::ReportRefusal(path, badLine);
        return false;
    }
    // The glyph's own points (its open contour now ended, or dropped when too short
    // to keep) and, after them, the file's.
    const size_t kept = std::min(before, glyph.size());
    std::vector<CGlyphPoint> added(glyph.begin() + std::ptrdiff_t(kept), glyph.end());
    glyph.resize(kept);
    if (added.empty() && width < 0 && glyph == chr.m_arrPoints) {
        // Only contours too short to keep: nothing changes, no undo step.
        if (reportErrors)
            CKVLCSVFile::ReportRefusal(path, 0);
        return false;
    }
    chr.m_arrPoints = std::move(glyph);
    return AppendImportedOutline(std::move(added), width, kImportSelectTool);
}

bool CKanvelDoc::WritePointsCsvFile(const QString& path, bool withWidth)
{
    const int32_t viewIndex = CurrentDocumentFrame().ActiveViewIndex(*this);
    if (viewIndex < 0)
        return false;
    const CCharData& chr = At(m_arrViewData, viewIndex).m_charData;
    return CKVLCSVFile::WriteGlyphPoints(path, chr.m_arrPoints, withWidth ? chr.m_nAdvanceWidth : -1);
}
