/*
 * Turns menu and popup command ids into edits of the active glyph's outline. Binding wraps each
 * handler so that the edit window is asked for at the moment of the call and dropped when the call
 * ends. A handler changes the point array in place through the outline operations, looks at their
 * result, and calls FinishEdit when there is something to record. The enabling checks read the
 * same array, so a menu item and its handler judge the same data. Questions to the user come in as
 * functions, which lets a caller replace the dialogs.
 */
#include "commands/pointcommands.h"

#include "commands/pointdialogs.h"
#include "document/contourops.h"
#include "document/pointedits.h"
#include "document/toolmode.h"
#include "editview/selectionops.h"
#include "editview/selectiontransform.h"
#include "framework/commandids.h"
#include "geometry/contourpath.h"
#include "geometry/overlapremoval.h"
#include "platform/host.h"

#include <QApplication>
#include <QGuiApplication>

#include <algorithm>

namespace {

// Returns the live array by reference: an outline operation given this result edits the glyph
// itself, with no copy to write back.
std::vector<CGlyphPoint>& PointsOf(KvActiveEdit& edit)
{
    return edit.Char().m_arrPoints;
}

// The two arrays sit in the view data beside the outline, so a change to the outline does not
// reach them. Commands that convert, remove or unselect points empty them so that no older points
// stay behind.
void ClearDragCopies(KvActiveEdit& edit)
{
    edit.ViewData().m_arrDragPoints.clear();
    edit.ViewData().m_arrPreDragPoints.clear();
}

// The wait cursor for as long as a longer outline operation runs.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack: this pushes one and the destructor pops it, so every
    // return path of the enclosing function gives the former cursor back.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would pop the stack a second time for a single push, hence no copying.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The sign is tested before the cast, since -1 as size_t would be a huge number. With 5 points, 0
// to 4 pass and 5 fails; an empty outline accepts no target.
bool ValidTarget(KvActiveEdit& edit, int target)
{
    return target >= 0 && size_t(target) < PointsOf(edit).size();
}

}   // namespace

// --- Questions ------------------------------------------------------------------------------

bool AskAddPointByDialog(KvAddPointValues& values)
{
    CAddPointDlg dialog(values, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Copied only after OK, so a cancelled dialog leaves the caller's values as they were.
    values = dialog.Values();
    return true;
}

bool AskCoordinatesByDialog(int& x, int& y)
{
    CInputNumDlg dialog(x, y, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    x = dialog.X();
    y = dialog.Y();
    return true;
}

// --- Commands ------------------------------------------------------------------------------

void OnEditToOnCurve(KvActiveEdit& edit)
{
    const bool changed = ConvertSelectedToOnCurve(PointsOf(edit));
    // Done before the result is looked at, so the copies go even when no point was converted.
    ClearDragCopies(edit);
    if (!changed)
        return;
    edit.CommitGridEdit();
    FinishEdit(edit);
}

void OnEditToOffCurve(KvActiveEdit& edit)
{
    const bool changed = ConvertSelectedToOffCurve(PointsOf(edit));
    ClearDragCopies(edit);
    if (!changed)
        return;
    edit.CommitGridEdit();
    FinishEdit(edit);
}

// The grid edit is committed before the conversion touches the array. A refused conversion only
// repaints, so it records no edit of its own.
void OnConvertToOnCurve(KvActiveEdit& edit, int target)
{
    edit.CommitGridEdit();
    if (ConvertTargetToOnCurve(PointsOf(edit), target))
        FinishEdit(edit);
    else
        edit.Repaint();
}

void OnConvertToOffCurve(KvActiveEdit& edit, int target)
{
    edit.CommitGridEdit();
    if (ConvertTargetToOffCurve(PointsOf(edit), target))
        FinishEdit(edit);
    else
        edit.Repaint();
}

void OnEditReverse(KvActiveEdit& edit)
{
    if (!ReverseContours(PointsOf(edit), true))
        return;
    FinishEdit(edit);
}

void OnEditDeleteDuplicatePoints(KvActiveEdit& edit)
{
    const bool removed = DeleteDuplicatesOfSelectedContours(PointsOf(edit));
    ClearDragCopies(edit);
    if (!removed)
        return;
    // Removed points may have belonged to the selection, so its box is brought up to date before
    // the edit is finished.
    KvSelectionEditor(edit.ViewData()).UpdateSelectionBox(false);
    FinishEdit(edit);
}

// The new outline is built in a separate array and swapped in only for kOverlapChanged, so a
// refusal cannot leave a half-made outline. Selection and drag copies are cleared beforehand
// whatever the result, which is why the repaint at the end runs on every path. The wait cursor
// ends with this function, before OnEditDeleteOverlap shows a message.
int DeleteOverlapOf(KvActiveEdit& edit)
{
    WaitCursor wait;
    UnselectAllPoints(edit);
    ClearDragCopies(edit);
    std::vector<CGlyphPoint> result;
    const int removal = RemoveOverlappingContours(PointsOf(edit), result);
    if (removal == kOverlapChanged) {
        PointsOf(edit).swap(result);
        KvSelectionEditor(edit.ViewData()).UpdateSelectionBox(true);
        FinishEdit(edit);
    }
    edit.Repaint();
    return removal;
}

void OnEditDeleteOverlap(KvActiveEdit& edit)
{
    const int removal = DeleteOverlapOf(edit);
    // Only the two refusals speak up; any other result, an unchanged outline included, passes
    // without a message.
    if (removal == kOverlapTooComplex) {
        CurrentHost().MessageBox(kOverlapTooComplexText.arg(qulonglong(kMaxOverlapCrossings)), KvHost::Buttons::Ok,
                                 KvHost::Icon::Warning);
    } else if (removal == kOverlapFailed) {
        CurrentHost().MessageBox(kOverlapRefusedText, KvHost::Buttons::Ok, KvHost::Icon::Warning);
    }
}

void OnEditFixWinding(KvActiveEdit& edit)
{
    ClearDragCopies(edit);
    if (FixContourDirections(PointsOf(edit)))
        FinishEdit(edit);
    edit.Repaint();
}

void OnEditAddYMaximum(KvActiveEdit& edit)
{
    std::vector<CGlyphPoint>& points = PointsOf(edit);
    // The same limit as in CanEditAddYMaximum, tested before the selection is touched: with two
    // points or fewer nothing changes at all.
    if (points.size() < 3)
        return;
    WaitCursor wait;
    UnselectAllPoints(edit);
    ClearDragCopies(edit);
    // Each pass adds at most one point per contour top; an outline has no more tops
    // than points, so the bound only guards against a pass that never settles.
    bool added = false;
    // The limit is computed once from the starting size, so points added by the passes do not
    // extend the loop. An outline of 8 points gets at most 9 passes, and the first pass that adds
    // nothing ends it.
    for (size_t pass = 0, limit = points.size() + 1; pass < limit && AddGlyphTopExtremePoint(points); ++pass)
        added = true;
    if (added)
        FinishEdit(edit);
    else
        edit.Repaint();
}

// The plan is made first and decides what the dialog may offer; cancelling, or having no function
// to ask with, leaves before anything is changed. ApplyAddPoint then follows the same plan with
// the values entered and returns the index of the new point, or a negative number when none was
// added.
void OnEditAddPoint(KvActiveEdit& edit, const KvAskAddPoint& ask)
{
    std::vector<CGlyphPoint>& points = PointsOf(edit);
    const KvAddPointPlan plan = PlanAddPoint(points);
    if (plan.kind == KvAddPointCase::Refused)
        return;
    KvAddPointValues values;
    values.disableContourEnd = plan.disableContourEnd;
    values.disableOffCurve = plan.disableOffCurve;
    values.contourEnd = plan.contourEnd;
    if (!ask || !ask(values))
        return;
    edit.CommitGridEdit();
    // The plan's ban on off-curve points is applied again here, because the asking function can be
    // any function and may return kind 1 all the same.
    const bool offCurve = values.kind == 1 && !plan.disableOffCurve;
    const int at = ApplyAddPoint(points, plan, values.x, values.y, offCurve, values.contourEnd);
    if (at < 0)
        return;
    // Inserting before an existing point leaves the tool and the closed flag alone. Otherwise the
    // new point sets both: a contour end selects the select tool and closed = 1, an off-curve
    // point that ends nothing selects the off-curve tool and closed = 0.
    if (plan.kind != KvAddPointCase::InsertBefore) {
        // The point tools go on from the appended point while its contour is open.
        CCharData& c = edit.Char();
        if (points[size_t(at)].IsContourEnd()) {
            c.m_nToolMode = kToolSelect;
            c.m_bContourClosed = 1;
        } else {
            c.m_nToolMode = points[size_t(at)].IsOnCurve() ? kToolOnCurvePoint : kToolOffCurvePoint;
            c.m_bContourClosed = 0;
        }
        edit.UpdateToolCursor();
    }
    FinishEdit(edit);
}

void OnPopupAddPoint(KvActiveEdit& edit, int target, bool onCurve)
{
    edit.CommitGridEdit();
    // Checked after the commit, so the index is measured against the array as it stands when the
    // point goes in.
    if (!ValidTarget(edit, target))
        return;
    KvSelectionEditor(edit.ViewData()).ClearPointSelection();
    // The selection is already cleared here, so a refused insertion still has to repaint.
    if (InsertMidpoint(PointsOf(edit), target, onCurve) < 0) {
        edit.Repaint();
        return;
    }
    FinishEdit(edit);
}

// Makes the target the only selected point, then offers its coordinates to the grid first and to
// the asking function only if the grid does not take them.
void OnNumericInput(KvActiveEdit& edit, int target, const KvAskCoordinates& ask)
{
    std::vector<CGlyphPoint>& points = PointsOf(edit);
    if (!ValidTarget(edit, target))
        return;
    KvSelectionEditor(edit.ViewData()).ClearPointSelection();
    points[size_t(target)].flags |= kPointSelected;
    if (edit.EditPointInGrid(target)) {
        edit.Repaint();
        return;
    }
    int x = points[size_t(target)].x, y = points[size_t(target)].y;
    // Cancelling keeps the new selection, so both the view and the grid are refreshed to show it.
    if (!ask || !ask(x, y)) {
        edit.Repaint();
        edit.RefreshGrid(false);
        return;
    }
    // The dialog keeps the numbers within 16 bits; anything else is held at the edge.
    points[size_t(target)].x = int16_t(std::clamp(x, -32768, 32767));
    // A plain cast would turn 40000 into -25536; clamped first, it is stored as 32767.
    points[size_t(target)].y = int16_t(std::clamp(y, -32768, 32767));
    FinishEdit(edit);
}

void OnPopupMakeContourStart(KvActiveEdit& edit, int target)
{
    // Tested before the commit, so a refused target leaves the grid edit uncommitted as well.
    if (!CanMakeContourStart(PointsOf(edit), target))
        return;
    edit.CommitGridEdit();
    MakeContourStart(PointsOf(edit), target);
    FinishEdit(edit);
}

// --- Enabling ------------------------------------------------------------------------------

bool CanEditConvertPoints(KvActiveEdit& edit)
{
    return KvSelectionOps::HasSelectedPoints(PointsOf(edit));
}

bool CanEditWholeContours(KvActiveEdit& edit)
{
    return HasFullySelectedContour(PointsOf(edit));
}

// Contours follow one another in the array and each ends with a marked point, so looking at the
// last point is enough to tell that no unfinished contour trails behind.
bool CanEditDeleteOverlap(KvActiveEdit& edit)
{
    const std::vector<CGlyphPoint>& points = PointsOf(edit);
    return !points.empty() && points.back().IsContourEnd();
}

bool CanEditFixWinding(KvActiveEdit& edit)
{
    return !PointsOf(edit).empty();
}

bool CanEditAddYMaximum(KvActiveEdit& edit)
{
    return PointsOf(edit).size() > 2;
}

// Makes the same plan as OnEditAddPoint, so the item is grey exactly when the command would refuse
// at its start.
bool CanEditAddPoint(KvActiveEdit& edit)
{
    return PlanAddPoint(PointsOf(edit)).kind != KvAddPointCase::Refused;
}

// --- Binding ------------------------------------------------------------------------------

KvPointCommands::KvPointCommands(EditProvider provider, KvAskAddPoint askAddPoint, KvAskCoordinates askCoordinates)
    : m_provider(std::move(provider)), m_askAddPoint(std::move(askAddPoint)),
      m_askCoordinates(std::move(askCoordinates))
{
    using namespace kvcmd;
    // The index is read inside the call and not while binding, since each popup may be opened over
    // another point.
    const auto target = [](KvActiveEdit& e) { return e.TargetPointIndex(); };
    const auto validTarget = [target](KvActiveEdit& e) { return ValidTarget(e, target(e)); };
    Bind(kEditToOnCurve, OnEditToOnCurve, CanEditConvertPoints);
    Bind(kEditToOffCurve, OnEditToOffCurve, CanEditConvertPoints);
    Bind(
        kPopupToOnCurve, [target](KvActiveEdit& e) { OnConvertToOnCurve(e, target(e)); },
        [target](KvActiveEdit& e) { return CanConvertTargetToOnCurve(PointsOf(e), target(e)); });
    Bind(
        kPopupToOffCurve, [target](KvActiveEdit& e) { OnConvertToOffCurve(e, target(e)); },
        [target](KvActiveEdit& e) { return CanConvertTargetToOffCurve(PointsOf(e), target(e)); });
    Bind(kEditReverse, OnEditReverse, CanEditWholeContours);
    Bind(kEditRemoveDuplicateOnCurve, OnEditDeleteDuplicatePoints, CanEditWholeContours);
    Bind(kEditRemoveOverlap, OnEditDeleteOverlap, CanEditDeleteOverlap);
    Bind(kEditFixDirection, OnEditFixWinding, CanEditFixWinding);
    Bind(kEditAddYExtremes, OnEditAddYMaximum, CanEditAddYMaximum);
    Bind(
        kEditAddPoints, [this](KvActiveEdit& e) { OnEditAddPoint(e, m_askAddPoint); }, CanEditAddPoint);
    Bind(
        kPopupAddOnCurvePoint, [target](KvActiveEdit& e) { OnPopupAddPoint(e, target(e), true); }, validTarget);
    Bind(
        kPopupAddOffCurvePoint, [target](KvActiveEdit& e) { OnPopupAddPoint(e, target(e), false); }, validTarget);
    // No check is given, so the item is enabled whenever there is an edit window; OnNumericInput
    // itself turns away an invalid target.
    Bind(
        kPopupNumericInput, [this, target](KvActiveEdit& e) { OnNumericInput(e, target(e), m_askCoordinates); },
        nullptr);
    Bind(
        kPopupMakeContourStart, [target](KvActiveEdit& e) { OnPopupMakeContourStart(e, target(e)); },
        [target](KvActiveEdit& e) { return CanMakeContourStart(PointsOf(e), target(e)); });
}

// Wraps a command and its check for the command map. Each run and each menu update asks the
// provider anew and holds the edit for that one call; without a provider or an edit, the command
// does nothing and the item is disabled.
void KvPointCommands::Bind(int id, std::function<void(KvActiveEdit&)> command,
                           std::function<bool(KvActiveEdit&)> enabled)
{
    On(
        id,
        [this, command = std::move(command)] {
            if (std::unique_ptr<KvActiveEdit> edit = m_provider ? m_provider() : nullptr)
                command(*edit);
        },
        [this, enabled = std::move(enabled)](KvCmdUI& ui) {
            std::unique_ptr<KvActiveEdit> edit = m_provider ? m_provider() : nullptr;
            // The order matters: the edit is tested before the check dereferences it, and an empty
            // check counts as yes.
            ui.Enable(edit && (!enabled || enabled(*edit)));
        });
}
