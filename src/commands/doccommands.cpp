#include "commands/doccommands.h"

#include "document/contourops.h"
#include "document/kanveldoc.h"
#include "document/toolmode.h"
#include "editview/kanvelview.h"
#include "editview/pointtable.h"
#include "editview/selectionops.h"
#include "editview/selectiontransform.h"
#include "platform/checkedarray.h"
#include "platform/exceptions.h"
#include "platform/ui/commandids.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/outlinewindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace {

bool IsSelected(const CGlyphPoint& p)
{
    return (p.flags & kPointSelected) != 0;
}

// The contours as the commands see them: a run from a point to the next point with
// the end flag, or to the last point when the glyph ends while a contour is drawn.
// Calls visit(first, last) for each run in order.
template <typename Visit>
void ForEachContour(const std::vector<CGlyphPoint>& points, Visit visit)
{
    const size_t n = points.size();
    size_t first = 0;
    while (first < n) {
        size_t last = first;
        while (last + 1 < n && !points[last].IsContourEnd())
            ++last;
        visit(first, last);
        first = last + 1;
    }
}

}   // namespace

// --- Outline operations ------------------------------------------------------------

bool IsOutlineClosed(const std::vector<CGlyphPoint>& points)
{
    return points.empty() || points.back().IsContourEnd();
}

bool HasFullySelectedContour(const std::vector<CGlyphPoint>& points)
{
    bool found = false;
    bool openSelected = false;
    ForEachContour(points, [&](size_t first, size_t last) {
        if (found || openSelected)
            return;
        const auto begin = points.begin() + ptrdiff_t(first), end = points.begin() + ptrdiff_t(last) + 1;
        if (!points[last].IsContourEnd()) {
            // A contour still being drawn is never a whole contour.
            openSelected = std::any_of(begin, end, IsSelected);
            return;
        }
        found = std::all_of(begin, end, IsSelected);
    });
    return found;
}

bool DeleteSelectedPoints(std::vector<CGlyphPoint>& points)
{
    if (!KvSelectionOps::HasSelectedPoints(points))
        return false;
    MoveSelectedContourStarts(points);
    // One pass that keeps, per contour, what deleting its selected points one at a
    // time from the last to the first would keep: the start and end flags pass to the
    // nearest remaining points, and once a contour is down to three points the next
    // deletion takes all of it. So a contour survives exactly when at least three of
    // its points are unselected.
    std::vector<CGlyphPoint> kept;
    kept.reserve(points.size());
    ForEachContour(points, [&](size_t first, size_t last) {
        const size_t total = last - first + 1;
        const size_t selected = size_t(std::count_if(points.begin() + ptrdiff_t(first),
                                                     points.begin() + ptrdiff_t(last) + 1, IsSelected));
        if (selected == 0) {
            kept.insert(kept.end(), points.begin() + ptrdiff_t(first), points.begin() + ptrdiff_t(last) + 1);
            return;
        }
        if (total - selected < 3)
            return;   // the contour goes whole
        const size_t from = kept.size();
        for (size_t i = first; i <= last; ++i) {
            if (!IsSelected(points[i]))
                kept.push_back(points[i]);
        }
        const CGlyphPoint& start = points[first];
        const CGlyphPoint& end = points[last];
        if (IsSelected(start) && start.IsContourStart())
            kept[from].flags |= uint16_t(kPointContourStart | kPointOnCurve);
        if (IsSelected(end) && end.IsContourEnd())
            kept.back().flags |= kPointContourEnd;
    });
    points.swap(kept);
    return true;
}

bool DeleteContoursWithSelection(std::vector<CGlyphPoint>& points)
{
    std::vector<CGlyphPoint> kept;
    kept.reserve(points.size());
    bool removed = false;
    ForEachContour(points, [&](size_t first, size_t last) {
        const auto begin = points.begin() + ptrdiff_t(first), end = points.begin() + ptrdiff_t(last) + 1;
        if (std::any_of(begin, end, IsSelected))
            removed = true;
        else
            kept.insert(kept.end(), begin, end);
    });
    if (removed)
        points.swap(kept);
    return removed;
}

void DeletePointAt(std::vector<CGlyphPoint>& points, int index)
{
    if (index < 0 || size_t(index) >= points.size())
        throw InvalidArgumentException();
    int first = index;   // the point itself when no start flag precedes it
    for (int i = index; i >= 0; --i) {
        if (points[size_t(i)].IsContourStart()) {
            first = i;
            break;
        }
    }
    int last = int(points.size()) - 1;
    for (int i = index; i < int(points.size()); ++i) {
        if (points[size_t(i)].IsContourEnd()) {
            last = i;
            break;
        }
    }
    if (last - first < 3) {
        points.erase(points.begin() + first, points.begin() + last + 1);
        return;
    }
    // A start point gives its place to the next on-curve point first, so that the
    // contour keeps an on-curve start where it has one.
    const int at = StartContourAtOnCurvePoint(points, index);
    CGlyphPoint& p = points[size_t(at)];
    if (p.IsContourStart() && size_t(at) + 1 < points.size())
        points[size_t(at) + 1].flags |= uint16_t(kPointContourStart | kPointOnCurve);
    if (p.IsContourEnd() && at > 0)
        points[size_t(at) - 1].flags |= kPointContourEnd;
    points.erase(points.begin() + at);
}

// --- The active edit window of a child frame -------------------------------------------

namespace {

class KvFrameEdit final : public KvActiveEdit {
public:
    KvFrameEdit(CChildFrame& frame, CKanvelView& view) : m_frame(frame), m_view(view) {}

    CKanvelDoc& Doc() override { return m_view.Document(); }
    CViewData& ViewData() override { return m_view.ViewData(); }
    void PushUndoSnapshot() override { m_view.PushUndoSnapshot(m_view.CurrentChar()); }
    void Repaint() override { m_view.viewport()->update(); }
    void FocusView() override { m_view.setFocus(); }
    void UpdateToolCursor() override { m_view.SetToolCursor(); }
    void CommitGridEdit() override { m_frame.CommitGridEdit(); }
    void RefreshGrid(bool commitEdit) override { m_frame.RefreshGrid(commitEdit); }
    bool IsGridCellEditing() const override
    {
        return m_frame.IsGridShown() && m_frame.GetGridView() && m_frame.GetGridView()->IsEditing();
    }
    void SimulateGridDeleteKey() override
    {
        if (CGridView* grid = m_frame.GetGridView())
            grid->SimulateDeleteKey();
    }
    int TargetPointIndex() const override { return m_view.TargetPointIndex(); }
    bool EditPointInGrid(int index) override
    {
        CGridView* grid = m_frame.IsGridShown() ? m_frame.GetGridView() : nullptr;
        if (!grid)
            return false;
        grid->CommitEdit(true);
        grid->EnsureRowVisible(index);
        grid->BeginEdit(index, true);
        return true;
    }

private:
    CChildFrame& m_frame;
    CKanvelView& m_view;
};

}   // namespace

std::unique_ptr<KvActiveEdit> EditOfFrame(CChildFrame& frame)
{
    CKanvelView* view = frame.GetActiveOutlineView();
    if (!view)
        return nullptr;
    return std::make_unique<KvFrameEdit>(frame, *view);
}

std::unique_ptr<KvActiveEdit> ActiveEditOf(KvFontDocument& document)
{
    for (CChildFrame* frame : OutlineFramesOf(document)) {
        QMdiSubWindow* sub = frame->SubWindow();
        if (sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub)
            return EditOfFrame(*frame);
    }
    return nullptr;
}

// --- Commands ------------------------------------------------------------------------------

namespace {

void ClearDragCopies(CViewData& view)
{
    view.m_arrDragPoints.clear();
    view.m_arrPreDragPoints.clear();
}

void UpdateSelectionBox(KvActiveEdit& edit)
{
    KvSelectionEditor(edit.ViewData()).UpdateSelectionBox(true);
}

// The end of a delete: the box is stale, and the tools that work on particular points
// give way to the select tool. A contour being drawn that keeps points stays open for
// the drawing to go on: marking it closed would let the next contour's points run
// into it.
void FinishDelete(KvActiveEdit& edit)
{
    CCharData& c = edit.Char();
    c.m_bContourClosed = IsOutlineClosed(c.m_arrPoints) ? 1 : 0;
    edit.ViewData().m_bSelBoxValid = 0;
    const int32_t tool = c.m_nToolMode;
    if (tool == kToolInsertOnCurvePoint || tool == kToolInsertOffCurvePoint || tool == kToolRotateSkew) {
        c.m_nToolMode = kToolSelect;
        edit.UpdateToolCursor();
    }
    FinishEdit(edit);
}

}   // namespace

void FinishEdit(KvActiveEdit& edit)
{
    CCharData& c = edit.Char();
    c.m_bModified = 1;   // the document counts as modified through it
    edit.PushUndoSnapshot();
    ClearDragCopies(edit.ViewData());
    edit.Repaint();
    edit.RefreshGrid(false);
}

void UnselectAllPoints(KvActiveEdit& edit)
{
    if (!KvSelectionOps::SelectNone(edit.Char().m_arrPoints))
        return;
    edit.ViewData().m_bSelBoxValid = 0;
    edit.Repaint();
    edit.RefreshGrid(true);
}

void OnToolRotateSlant(KvActiveEdit& edit)
{
    const CViewData& v = edit.ViewData();
    if (!v.m_bSelBoxValid || v.m_nSelLeft == v.m_nSelRight || v.m_nSelTop == v.m_nSelBottom)
        return;
    edit.Char().m_nToolMode = kToolRotateSkew;
    edit.UpdateToolCursor();
    edit.Repaint();
}

void DeletePoint(KvActiveEdit& edit, int index)
{
    edit.CommitGridEdit();
    DeletePointAt(edit.Char().m_arrPoints, index);
}

bool CanSelectAll(KvActiveEdit& edit)
{
    const std::vector<CGlyphPoint>& points = edit.Char().m_arrPoints;
    return !points.empty() && !std::all_of(points.begin(), points.end(), IsSelected) && IsOutlineClosed(points);
}

void OnEditSelectAll(KvActiveEdit& edit)
{
    edit.CommitGridEdit();
    std::vector<CGlyphPoint>& points = edit.Char().m_arrPoints;
    if (points.empty())
        return;
    KvSelectionOps::SelectAll(points);
    UpdateSelectionBox(edit);
    if (edit.Doc().m_prefs.bAutoOnRetouchRotate)
        OnToolRotateSlant(edit);
    ClearDragCopies(edit.ViewData());
    edit.Repaint();
    edit.RefreshGrid(true);
    edit.FocusView();
}

bool CanUnselect(KvActiveEdit& edit)
{
    return !edit.ViewData().m_arrDragPoints.empty() || KvSelectionOps::HasSelectedPoints(edit.Char().m_arrPoints);
}

void OnEditUnselect(KvActiveEdit& edit)
{
    edit.CommitGridEdit();
    if (!edit.ViewData().m_arrDragPoints.empty()) {
        // The floating piece is dropped; the glyph keeps its outline.
        ClearDragCopies(edit.ViewData());
        edit.Repaint();
    }
    UnselectAllPoints(edit);
    if (edit.Char().m_nToolMode == kToolRotateSkew)
        edit.Char().m_nToolMode = kToolSelect;
}

bool CanDelete(KvActiveEdit& edit)
{
    return edit.IsGridCellEditing() || CanUnselect(edit);
}

void OnEditDelete(KvActiveEdit& edit)
{
    if (edit.IsGridCellEditing()) {
        // The key belongs to the text being typed in the table.
        edit.SimulateGridDeleteKey();
        return;
    }
    edit.CommitGridEdit();
    CViewData& view = edit.ViewData();
    if (!view.m_arrDragPoints.empty()) {
        // Only the floating piece goes: the glyph becomes the rest of the outline.
        view.m_charData.m_arrPoints = view.m_arrPreDragPoints;
        ClearDragCopies(view);
    } else if (!DeleteSelectedPoints(view.m_charData.m_arrPoints)) {
        return;   // nothing selected: nothing to delete
    }
    FinishDelete(edit);
}

void OnEditDelContour(KvActiveEdit& edit)
{
    edit.CommitGridEdit();
    CViewData& view = edit.ViewData();
    if (!view.m_arrDragPoints.empty())
        return;
    if (!DeleteContoursWithSelection(view.m_charData.m_arrPoints))
        return;
    FinishDelete(edit);
}

bool CanUndo(KvActiveEdit& edit)
{
    const CViewData& v = edit.ViewData();
    return v.m_nUndoPos > 0 && size_t(v.m_nUndoPos) - 1 < v.m_arrUndo.size();
}

bool CanRedo(KvActiveEdit& edit)
{
    const CViewData& v = edit.ViewData();
    return v.m_nUndoPos >= 0 && int64_t(v.m_nUndoPos) < int64_t(v.m_arrUndo.size()) - 1;
}

namespace {

void RestoreUndoEntry(KvActiveEdit& edit, int32_t position)
{
    CViewData& view = edit.ViewData();
    view.m_nUndoPos = position;
    view.m_charData = At(view.m_arrUndo, position);
    CCharData& c = view.m_charData;
    // Width changes are undone with the outline.
    edit.Doc().SetAdvanceWidth(c.m_nGlyphIndex, uint16_t(c.m_nAdvanceWidth));
    c.m_bModified = 1;
    UpdateSelectionBox(edit);
    ClearDragCopies(view);
    edit.RefreshGrid(false);
    edit.Repaint();
}

}   // namespace

void OnEditUndo(KvActiveEdit& edit)
{
    edit.CommitGridEdit();
    if (!CanUndo(edit))
        return;
    RestoreUndoEntry(edit, edit.ViewData().m_nUndoPos - 1);
}

void OnEditRedo(KvActiveEdit& edit)
{
    edit.CommitGridEdit();
    if (!CanRedo(edit))
        return;
    RestoreUndoEntry(edit, edit.ViewData().m_nUndoPos + 1);
}

void OnPopupDeletePoint(KvActiveEdit& edit, int targetIndex)
{
    KvSelectionEditor(edit.ViewData()).ClearPointSelection();
    DeletePoint(edit, targetIndex);
    FinishEdit(edit);
}

// --- Binding ------------------------------------------------------------------------------

KvDocEditCommands::KvDocEditCommands(EditProvider provider) : m_provider(std::move(provider))
{
    using namespace kvcmd;
    Bind(kEditSelectAll, OnEditSelectAll, CanSelectAll);
    Bind(kEditSelectNone, OnEditUnselect, CanUnselect);
    Bind(kEditDelete, OnEditDelete, CanDelete);
    Bind(kEditDeleteContour, OnEditDelContour, nullptr);
    Bind(kEditUndo, OnEditUndo, CanUndo);
    Bind(kEditRedo, OnEditRedo, CanRedo);
}

void KvDocEditCommands::Bind(int id, void (*command)(KvActiveEdit&), bool (*enabled)(KvActiveEdit&))
{
    On(
        id,
        [this, command] {
            if (std::unique_ptr<KvActiveEdit> edit = m_provider ? m_provider() : nullptr)
                command(*edit);
        },
        [this, enabled](KvCmdUI& ui) {
            std::unique_ptr<KvActiveEdit> edit = m_provider ? m_provider() : nullptr;
            ui.Enable(edit && (!enabled || enabled(*edit)));
        });
}
