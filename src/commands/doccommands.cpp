#include "commands/doccommands.h"

#include "document/contourops.h"
#include "document/kanveldoc.h"
#include "document/toolmode.h"
#include "editview/kanvelview.h"
#include "editview/selectionops.h"
#include "editview/selectiontransform.h"
#include "editview/tooltable.h"
#include "framework/commandids.h"
#include "platform/checkedarray.h"
#include "platform/exceptions.h"

#include <algorithm>

namespace {

}   // namespace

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
    if (ToolHas(c.m_nToolMode, &KvToolTraits::endsOnDelete)) {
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
    return !points.empty() && !std::ranges::all_of(points, &CGlyphPoint::IsSelected) && IsOutlineClosed(points);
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
    if (ToolHas(edit.Char().m_nToolMode, &KvToolTraits::endsOnUnselect))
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
    // The point popup's delete acts on the point the popup was opened over. A target
    // that no longer names a point (the outline changed since) deletes nothing.
    Bind(
        kPopupDeletePoint,
        [](KvActiveEdit& edit) {
            const int target = edit.TargetPointIndex();
            if (target >= 0 && size_t(target) < edit.Char().m_arrPoints.size())
                OnPopupDeletePoint(edit, target);
        },
        nullptr);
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
