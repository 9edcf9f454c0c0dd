// The select tool: clicks select points, curves and contours, a band selects what it
// covers, drags move points and bend curves, double clicks act on points and contours.

#include "editview/selecttool.h"

#include "document/contourops.h"
#include "document/kanveldoc.h"
#include "editview/edittoolcontext.h"
#include "editview/rubberband.h"
#include "editview/selectionops.h"
#include "editview/toolgeometry.h"
#include "editview/viewmapping.h"
#include "framework/screendpi.h"
#include "platform/checkedarray.h"

#include <algorithm>
#include <cmath>

namespace {

// Compares positions only, index by index, so a change of flags such as selection does not count
// as a move. Release uses it to decide whether a point drag deserves an undo step.
bool PointsMoved(const std::vector<CGlyphPoint>& now, const std::vector<CGlyphPoint>& before)
{
    // A different number of points counts as moved. It also keeps the loop below from reading past
    // the end of the shorter list.
    if (now.size() != before.size())
        return true;
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i].x != before[i].x || now[i].y != before[i].y)
            return true;
    }
    return false;
}

} // namespace

KvSelectTool::KvSelectTool(KvEditToolContext& context, int32_t mode)
    : KvEditTool(context, mode), m_drags(context, m_dragStartOutline)
{
}

void KvSelectTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    d.Poly({{4, 2}, {4, 13}, {6.8, 10.3}, {8.8, 14.5}, {10.5, 13.7}, {8.5, 9.6}, {12, 9.6}}, kInk, kPaper);
}

bool KvSelectTool::IsRotateForm() const { return Context().Char().m_nToolMode == kToolRotateSkew; }

// Returns the id that Hover stored last; nothing is hit-tested here.
int KvSelectTool::CursorId() const { return Context().HoverCursorId(); }

// Collects what the painter needs to know about the gesture in progress. The start outline and the
// guides are handed out by address, not copied, so the result is only good while this tool lives
// and shows whatever those members hold when it is read.
KvToolFeedback KvSelectTool::Feedback() const
{
    KvToolFeedback f;
    f.dragStartOutline = &m_dragStartOutline;
    f.floatingReplacesOutline = m_floatingReplaces;
    const KvHandleDragState& d = m_drags.State();
    if (d.vertGuideDrag)
        f.draggedVertGuide = &d.draggedVertGuide;
    if (d.horzGuideDrag)
        f.draggedHorzGuide = &d.draggedHorzGuide;
    if (d.metric == KvMetricLine::Left)
        f.leftLine = d.leftLinePreview;
    f.rulerPositionMarkers = m_rulerMarkers;
    return f;
}

// ===== Hit tests and selection steps ===========================================================

int KvSelectTool::HitTestFloatingPoint(QPoint logical) const
{
    const auto& points = Context().ViewData().m_arrDragPoints;
    const KvHitTester tester = Context().HitTester();
    const KvHandleSizes sizes = Context().HandleSizes();
    for (int i = 0; i < int(points.size()); ++i) {
        if (tester.HitTestPoint({points[size_t(i)]}, logical, sizes.pointTolX, sizes.pointTolY) == 0)
            return i;
    }
    return -1;
}

bool KvSelectTool::HitTestFloatingSegment(QPoint logical) const
{
    return Context()
        .HitTester()
        .HitTestOutlineSegment(Context().ViewData().m_arrDragPoints, kDragCopySegmentTolerance, logical)
        .has_value();
}

// Second chance for a near miss: the normal tolerance plus one unit at 96 dpi, scaled with the
// screen, so 2 more at 192 dpi. Press falls back to it and Hover uses it directly, so the cursor
// announces a point exactly where a press would be given this wider reach.
int KvSelectTool::HitTestPointWidened(QPoint logical) const
{
    const KvHandleSizes sizes = Context().HandleSizes();
    const QSize dpi = Context().ScreenDpi();
    return Context().HitTester().HitTestPoint(Context().Char().m_arrPoints, logical,
                                              sizes.pointTolX + MulDiv(1, dpi.width(), 96),
                                              sizes.pointTolY + MulDiv(1, dpi.height(), 96));
}

// Commits the changed selection and then rebuilds the box with a new centre. Callers that select
// more contours do so before calling this, so that one commit and one box cover them all.
void KvSelectTool::SelectContourOfPoint(int index)
{
    KvSelectionOps::SelectContourOfPoint(Context().Char().m_arrPoints, index);
    Context().CommitSelectionChange();
    Context().Selection().UpdateSelectionBox(true);
}

void KvSelectTool::SelectCurveAroundPoint(int index)
{
    KvSelectionOps::SelectCurveAroundPoint(Context().Char().m_arrPoints, index);
    Context().CommitSelectionChange();
    Context().Selection().UpdateSelectionBox(true);
}

// Runs one of the band selectors on the corners kept in the view data. When the selector reports
// false, nothing is committed and the box and centre stay as they were. Otherwise the centre is
// reset only if a box could be computed, since with no selected point there is no middle to put it
// in.
bool KvSelectTool::SelectFromBand(bool (*select)(std::vector<CGlyphPoint>&, const KvBand&))
{
    const CViewData& v = Context().ViewData();
    const KvBand band{v.m_nSelLeft, v.m_nSelBottom, v.m_nSelRight, v.m_nSelTop};
    if (!select(Context().Char().m_arrPoints, band))
        return false;
    Context().CommitSelectionChange();
    KvSelectionEditor editor = Context().Selection();
    const bool computed = editor.ComputeSelectionBox();
    if (computed)
        editor.ResetTransformCentre();
    return computed;
}

// Switches the target point between on-curve and off-curve and records it as an edit. A target
// index that no longer fits the outline is ignored without a commit.
void KvSelectTool::ToggleTargetPointOnCurve()
{
    std::vector<CGlyphPoint>& pts = Context().Char().m_arrPoints;
    const int target = Context().TargetPoint();
    if (!IsValidIndex(target, pts.size()))
        return;
    CGlyphPoint& p = pts[size_t(target)];
    // Turning a point off-curve also deselects it, while turning it on-curve leaves its selection
    // as it was. That is why the selection box has to be rebuilt afterwards.
    if (p.IsOnCurve())
        p.flags &= uint16_t(~(kPointOnCurve | kPointSelected));
    else
        p.flags |= kPointOnCurve;
    Context().Selection().UpdateSelectionBox(true);
    Context().CommitEdit();
}

// The band from the box's left-bottom corner to corner, on a fresh copy of the
// picture, shown at once.
void KvSelectTool::ShowRubberBand(QPoint corner)
{
    const CViewData& v = Context().ViewData();
    const double zoom = Context().Zoom();
    Context().ShowFeedback(
        [&](KvCanvas& canvas) {
            KvRubberBand::DrawBandRect(canvas, zoom, v.m_nSelLeft, v.m_nSelBottom, corner.x(), corner.y());
        },
        KvEditToolContext::Clip::RulersWhenShown);
}

// Two lines from a pressed or dragged point to the rulers, which mark its position.
void KvSelectTool::ShowPointCrosshair(QPoint fontPoint)
{
    const double zoom = Context().Zoom();
    const QRect client(QPoint(0, 0), Context().ClientSize());
    const bool grid = Context().GridShown();
    Context().ShowFeedback(
        [&](KvCanvas& canvas) {
            KvRubberBand::DrawCrosshair(canvas, zoom, fontPoint.x(), fontPoint.y(), client, grid);
        },
        KvEditToolContext::Clip::Rulers);
}

// ===== Press =====================================================================================

void KvSelectTool::Press(const KvToolEvent& event)
{
    const KvPointerPos& pos = event.pos;
    KvEditToolContext& ctx = Context();
    CViewData& view = ctx.ViewData();
    CCharData& chr = view.m_charData;
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    const KvDocPreferences& prefs = ctx.Document().m_prefs;
    const bool shift = event.Shift();
    const bool ctrl = event.Ctrl();
    const bool alt = event.alt;
    const KvHitTester tester = ctx.HitTester();
    m_moved = false;
    // Cleared before the handles are asked: when m_drags takes the press, this tool must not hold
    // a gesture of its own left from earlier.
    m_gesture = KvSelectGesture::None;

    // The selection box's handles come first: move, scale, rotate, skew, centre.
    if (view.m_arrDragPoints.empty() && m_drags.Press(event))
        return;

    // Common press steps.
    m_anchor = pos.snapped;
    bool redraw = false;
    int hit = -1;
    // A floating copy exists. In select mode a press on it picks it up; any other press discards
    // it.
    if (!view.m_arrDragPoints.empty()) {
        if (chr.m_nToolMode == kToolSelect
            && (HitTestFloatingPoint(pos.logical) >= 0 || HitTestFloatingSegment(pos.logical))) {
            m_dragReference = pos.snapped;
            // Without Ctrl the drop replaces the outline by the copy and the pre-drag points; with
            // Ctrl the copy is added to the outline as it stands. Release reads this flag.
            if (!ctrl)
                m_floatingReplaces = true;
            m_gesture = KvSelectGesture::FloatingDrag;
            ctx.TakeCapture();
            return;
        }
        // Both lists go together, because a drop combines them. The variable hit stays -1 on this
        // path, so the press that dismisses a copy goes on as if no glyph point were under it,
        // even when one is.
        view.m_arrDragPoints.clear();
        view.m_arrPreDragPoints.clear();
        m_floatingReplaces = false;
        ctx.Repaint();
        redraw = true;
    } else {
        const KvHandleSizes sizes = ctx.HandleSizes();
        hit = tester.HitTestPoint(points, pos.logical, sizes.pointTolX, sizes.pointTolY);
        if (hit < 0)
            hit = HitTestPointWidened(pos.logical);
    }
    // A plain press on nothing or on an unselected point starts a new selection. A press on a
    // point that is already selected keeps the selection, so that all of it can be dragged. The
    // test for a negative hit must come first, as it guards the index.
    if (!shift && !ctrl && (hit < 0 || !points[size_t(hit)].IsSelected())) {
        if (KvSelectionOps::HasSelectedPoints(points)) {
            ctx.Selection().ClearPointSelection();
            ctx.Repaint();
            redraw = true;
        }
        // Without a selection there is nothing to rotate or skew, so the tool drops back to select
        // mode along with the box. The guide and metric check further down relies on this, since
        // it runs in select mode only.
        view.m_bSelBoxValid = 0;
        if (chr.m_nToolMode == kToolRotateSkew)
            chr.m_nToolMode = kToolSelect;
    }
    if (redraw)
        ctx.CommitSelectionChange();

    if (hit >= 0) {
        // Press on a point: it (and the selection through it) follows the pointer.
        const bool onCurve = points[size_t(hit)].IsOnCurve();
        // On-curve points follow the snapped pointer and off-curve points the unsnapped one. Move
        // picks the position by the same rule; mixing the two would make the first step jump by
        // the snapping distance.
        m_anchor = m_dragReference = onCurve ? pos.snapped : pos.font;
        // Ctrl on a selected point takes it out of the selection and ends here. No capture is
        // taken, so no drag follows.
        if (ctrl && !shift && points[size_t(hit)].IsSelected()) {
            points[size_t(hit)].flags &= uint16_t(~kPointSelected);
            ctx.Selection().UpdateSelectionBox(true);
            ctx.Repaint();
            ctx.CommitSelectionChange();
            return;
        }
        if (shift)
            KvSelectionOps::SelectRangeInContour(points, hit, ctrl);
        else
            points[size_t(hit)].flags |= kPointSelected;
        // Move looks the dragged point up through this target, both to choose snapping and to
        // place a point that is dragged alone.
        ctx.SetTargetPoint(hit);
        m_gesture = KvSelectGesture::PointDrag;
        ctx.TakeCapture();
        // Has to follow the flag changes above, as the box is built from the selected points.
        ctx.Selection().UpdateSelectionBox(true);
        if (prefs.bAutoOnRetouchRotate)
            KvMouseInput::SwitchToRotateSkew(view);
        // The rulers mark the point (as the picture is painted) until the release.
        if (ctx.RulersShown() && KvSelectionOps::CountSelectedPoints(points) < 2)
            m_rulerMarkers = pos.font;
        ctx.Repaint();
        // Positions before the first move. Release compares against them; the flags set just above
        // do not matter to that comparison.
        m_dragStartOutline = points;
        if (m_rulerMarkers)
            ShowPointCrosshair(pos.font);
        ctx.CommitSelectionChange();
        return;
    }

    // Press on empty space or on the outline: rulers, metric lines and guide lines first.
    if (chr.m_nToolMode == kToolSelect && m_drags.GuideOrMetricPress(event))
        return;
    const std::optional<KvSegmentHit> segment = tester.HitTestOutlineSegment(points, kGlyphSegmentTolerance, pos.logical);
    if (!segment) {
        ctx.TakeCapture();
        // The band starts with both corners on the pressed point. A click without movement
        // therefore leaves it without extent, and Release then selects nothing from it.
        view.m_nSelLeft = view.m_nSelRight = pos.font.x();
        view.m_nSelBottom = view.m_nSelTop = pos.font.y();
        m_gesture = KvSelectGesture::RubberBand;
        if (shift)
            ctx.Repaint();
        return;
    }
    // Alt allows bending even when the preference is off. The press is only prepared here: whether
    // it becomes a bend or a plain click is settled by the movement that follows.
    if (prefs.bEnableDragContourLine || alt) {
        const int k = segment->segment;
        const int s = FindContourStart(points, k);
        // If no contour end is found, k itself serves as the end, so the successor of k is still
        // defined.
        const int e = std::max(FindContourEnd(points, k), k);
        // Steps to the next point and wraps at the end of the contour. In a contour of points 4 to
        // 7, a hit on segment 7 gives 4 as the next point and 5 as the one after.
        auto nextOf = [&](int i) { return i >= e ? s : i + 1; };
        const CGlyphPoint& first = At(points, k);
        const CGlyphPoint& next = At(points, nextOf(k));
        const CGlyphPoint& afterNext = At(points, nextOf(nextOf(k)));
        const QSize dpi = ctx.ScreenDpi();
        bool clickOnly = false;
        if (first.IsOnCurve() && next.IsOnCurve() && !alt)
            clickOnly = true;   // a straight segment: a click selects it, Alt bends it
        // Close to an on-curve point the press is taken as a click, within 10 units at 96 dpi or
        // 15 at 144 dpi, so that a slightly missed point does not bend the curve.
        if (tester.HitTestOnCurvePoint(points, pos.logical, MulDiv(10, dpi.width(), 96), MulDiv(10, dpi.height(), 96)) >= 0)
            clickOnly = true;
        // The first and last tenth of a segment are excluded where they run into an on-curve
        // point. A hit at position 0.05 after an on-curve point only selects, while one at 0.5 on
        // a curved segment can bend it.
        if (first.IsOnCurve() && segment->position < 0.1)
            clickOnly = true;
        if (segment->position > 0.9 && (next.IsOnCurve() || afterNext.IsOnCurve()))
            clickOnly = true;
        // With this set Move never touches the outline, so m_curveChanged stays false and Release
        // treats the gesture as a click.
        m_clickOnly = clickOnly;
        // Bending works from the unsnapped position, in place of the snapped anchor set earlier,
        // because Move passes unsnapped positions too.
        m_anchor = pos.font;
        m_segment = k;
        m_segmentSide = segment->endHalf;
        m_segmentT = segment->position;
        m_curveChanged = false;
        m_dragStartOutline = points;
        // A separate copy for the bending itself; m_dragStartOutline is the one shown through
        // Feedback. Move passes this copy and the press position each time, so the offset given is
        // the whole distance from the press.
        m_curveReference = points;
        m_gesture = KvSelectGesture::CurveDrag;
        ctx.TakeCapture();
        return;
    }
    // With bending off, the curve is selected right on the press, without capture.
    if (prefs.bEnableClickSelectLine) {
        SelectCurveAroundPoint(segment->segment);
        if (prefs.bAutoOnRetouchRotate)
            KvMouseInput::SwitchToRotateSkew(view);
        ctx.Repaint();
    }
}

// ===== Move ======================================================================================

void KvSelectTool::Move(const KvToolEvent& event)
{
    const KvPointerPos& pos = event.pos;
    KvEditToolContext& ctx = Context();
    CViewData& view = ctx.ViewData();
    std::vector<CGlyphPoint>& points = view.m_charData.m_arrPoints;
    const bool shift = event.Shift();
    if (m_drags.Move(event))
        return;
    switch (m_gesture) {
    case KvSelectGesture::RubberBand:
        // Only the right and top corner follow the pointer; left and bottom keep the pressed
        // point. Right may thus be less than left when the band is drawn backwards.
        view.m_nSelRight = pos.font.x();
        view.m_nSelTop = pos.font.y();
        ShowRubberBand(pos.font);
        return;
    case KvSelectGesture::CurveDrag:
        if (!m_clickOnly
            && DragContourLine(points, m_curveReference, m_segment, m_segmentSide, m_segmentT, m_anchor, pos.font))
            m_curveChanged = true;
        ctx.Repaint();
        return;
    case KvSelectGesture::FloatingDrag: {
        ctx.ShowCursorPosition(pos.snapped);
        QPoint point = pos.snapped;
        if (point == m_dragReference)
            return;
        // Shift restricts the direction as seen from the press position, not from the previous
        // step, so the constrained line does not drift during the drag.
        if (shift)
            point = SnapToEightDirections(m_anchor.x(), m_anchor.y(), point.x(), point.y());
        // Moves by the step since the last event. With the reference at (100, 50) and the pointer
        // at (110, 45) the copy moves by (10, -5), and (110, 45) becomes the new reference;
        // without that update the same step would be added again.
        ctx.Selection().MoveSelectedDragPoints(point.x() - m_dragReference.x(), point.y() - m_dragReference.y());
        m_dragReference = point;
        ctx.Repaint();
        return;
    }
    case KvSelectGesture::PointDrag: {
        const int target = ctx.TargetPoint();
        // The target is an index kept in the context, so it is checked against the present outline
        // on each move.
        if (!IsValidIndex(target, points.size()))
            return;
        const bool onCurve = points[size_t(target)].IsOnCurve();
        QPoint point = onCurve ? pos.snapped : pos.font;
        ctx.ShowCursorPosition(point);
        if (shift)
            point = SnapToEightDirections(m_anchor.x(), m_anchor.y(), point.x(), point.y());
        if (point == m_dragReference)
            return;
        // A point dragged alone is put on the pointer position itself, which also removes the
        // small offset from where it was grabbed. Several points keep their arrangement and shift
        // by the step instead.
        if (KvSelectionOps::CountSelectedPoints(points) < 2) {
            CGlyphPoint& p = points[size_t(target)];
            // The cast picks the integer overload; a plain int would be ambiguous between the
            // int64_t and double versions. A position of 40000 is stored as 32767.
            p.x = ClampToCoordinate(int64_t(point.x()));
            p.y = ClampToCoordinate(int64_t(point.y()));
        } else {
            ctx.Selection().MoveSelectedPoints(point.x() - m_dragReference.x(), point.y() - m_dragReference.y());
        }
        m_dragReference = point;
        // Records that a step was applied, not that the outline ended up different; Release checks
        // that separately.
        m_moved = true;
        if (ctx.RulersShown() && KvSelectionOps::CountSelectedPoints(points) < 2)
            m_rulerMarkers = point;
        ctx.Repaint();
        if (m_rulerMarkers)
            ShowPointCrosshair(point);
        return;
    }
    default:
        return;
    }
}

// Chooses the cursor for the position under the idle pointer. The box handles come first, as they
// do on a press.
void KvSelectTool::Hover(const KvToolEvent& event)
{
    KvEditToolContext& ctx = Context();
    const QPoint logical = event.pos.logical;
    const CViewData& view = ctx.ViewData();
    const bool floating = !view.m_arrDragPoints.empty();
    if (view.m_bSelBoxValid) {
        ctx.SetHoverCursorId(m_drags.HitTest(logical, IsRotateForm()).cursorId);
        ctx.UpdateCursor();
        // While the box is shown, the answer of the handles is final unless a floating copy exists
        // and no handle is under the pointer. Only then is the copy tested as well.
        if (ctx.HoverCursorId() != kCursorArrow || !floating)
            return;
    }
    if (!floating) {
        ctx.SetHoverCursorId(HitTestPointWidened(logical) >= 0 ? kCursorOverPoint : kCursorArrow);
    } else {
        ctx.SetHoverCursorId(HitTestFloatingPoint(logical) >= 0 || HitTestFloatingSegment(logical) ? kCursorMove
                                                                                                  : kCursorArrow);
    }
}

// ===== Release ===================================================================================

void KvSelectTool::Release(const KvToolEvent& event)
{
    const KvPointerPos& pos = event.pos;
    KvEditToolContext& ctx = Context();
    CViewData& view = ctx.ViewData();
    CCharData& chr = view.m_charData;
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    const KvDocPreferences& prefs = ctx.Document().m_prefs;
    const bool ctrl = event.Ctrl();
    // Kept in a local because m_gesture is reset before the switch below acts on it.
    const KvSelectGesture gesture = m_gesture;
    m_rulerMarkers.reset();   // the repaints below (or the press's) drop them from the rulers
    if (m_drags.Release(event, m_lost))
        return;
    // Without capture there is no gesture to finish, for instance after a Ctrl press that only
    // deselected a point.
    if (!ctx.HasCapture()) {
        m_gesture = KvSelectGesture::None;
        return;
    }
    ctx.ReleaseCapture();
    m_gesture = KvSelectGesture::None;
    switch (gesture) {
    case KvSelectGesture::RubberBand: {
        const KvBand band{view.m_nSelLeft, view.m_nSelBottom, view.m_nSelRight, view.m_nSelTop};
        if (band.HasExtent()) {
            // Ctrl is tested before Alt, so with both held the band takes the contours it touches.
            if (ctrl)
                SelectFromBand(KvSelectionOps::SelectContoursTouchingBand);
            else if (event.alt)
                SelectFromBand(KvSelectionOps::SelectContoursInsideBand);
            else
                SelectFromBand(KvSelectionOps::SelectPointsInBand);
        }
        // The box follows the selection: a band that selected nothing leaves the box
        // of what was selected before (or none).
        ctx.Selection().UpdateSelectionBox(true);
        if (prefs.bAutoOnRetouchRotate)
            KvMouseInput::SwitchToRotateSkew(view);
        ctx.Repaint();
        break;
    }
    case KvSelectGesture::CurveDrag:
        m_curveReference.clear();
        if (m_curveChanged) {
            // A bent curve is committed as an edit. Otherwise the gesture was a click and selects
            // the curve, after checking that the index still lies within the outline.
            ctx.CommitEdit();
        } else if (prefs.bEnableClickSelectLine && IsValidIndex(m_segment, points.size())) {
            SelectCurveAroundPoint(m_segment);
            if (prefs.bAutoOnRetouchRotate)
                KvMouseInput::SwitchToRotateSkew(view);
        }
        ctx.Repaint();
        break;
    case KvSelectGesture::FloatingDrag:
        // A copy released where it was picked up stays floating and nothing is committed.
        if (pos.snapped != m_anchor) {
            // The new outline is built in a separate list, since the old points and both drag
            // lists are still being read. In the adding case the existing points come first and
            // keep their indices: 12 points and a copy of 4 give 16, with the copy at 12 to 15.
            std::vector<CGlyphPoint> dropped = view.m_arrDragPoints;
            if (m_floatingReplaces)
                dropped.insert(dropped.end(), view.m_arrPreDragPoints.begin(), view.m_arrPreDragPoints.end());
            else
                dropped.insert(dropped.begin(), points.begin(), points.end());
            points = std::move(dropped);
            ctx.Selection().UpdateSelectionBox(true);
            // Emptied before the commit, so the floating state is already over when the edit is
            // recorded. Press takes a non-empty list as a copy still in the air.
            view.m_arrDragPoints.clear();
            view.m_arrPreDragPoints.clear();
            ctx.CommitEdit();
        }
        m_floatingReplaces = false;
        break;
    case KvSelectGesture::PointDrag: {
        // Committed only when a point really moved: a drag that came back to where it
        // began changed nothing and takes no undo step.
        if (m_moved && PointsMoved(points, m_dragStartOutline)) {
            ctx.Selection().UpdateSelectionBox(true);
            ctx.CommitEdit();
        } else if (ctrl) {
            ctx.CommitSelectionChange();
            // A Ctrl click that moved nothing has chosen a selection, so it gets its box and a
            // centre in the middle.
            ctx.Selection().BoxNewSelection();
            ctx.Repaint();
        } else if (ctx.RulersShown()) {
            ctx.Repaint();
        }
        break;
    }
    default:
        break;
    }
    m_moved = false;
    m_dragStartOutline.clear();
}

// Ends the gesture through Release with m_lost raised, which tells the handle drags that the
// capture was taken away.
void KvSelectTool::CaptureLost(const KvToolEvent& last)
{
    // A drag is committed once, a band selects; whatever happens, the gesture is over.
    m_lost = true;
    try {
        Release(last);
    } catch (...) {
        // The flag must come down on a failure too, or the next ordinary release would be handled
        // as a lost one. The exception itself is passed on.
        m_lost = false;
        m_gesture = KvSelectGesture::None;
        throw;
    }
    m_lost = false;
    m_gesture = KvSelectGesture::None;
    // Release clears this only at its end, and its early returns skip that, so it is repeated
    // here.
    m_dragStartOutline.clear();
}

// ===== Double click ==============================================================================

void KvSelectTool::DoubleClick(const KvToolEvent& event)
{
    const KvPointerPos& pos = event.pos;
    KvEditToolContext& ctx = Context();
    CViewData& view = ctx.ViewData();
    CCharData& chr = view.m_charData;
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    const KvDocPreferences& prefs = ctx.Document().m_prefs;
    const bool ctrl = event.Ctrl();
    const KvHitTester tester = ctx.HitTester();
    if (view.m_bSelBoxValid) {
        // Tested as the rotate form whatever the present mode, so that the transform centre can be
        // recognised; the mode is checked separately before its editor opens.
        const int cursor = m_drags.HitTest(pos.logical, true).cursorId;
        if (cursor == kCursorTransformCentre && chr.m_nToolMode == kToolRotateSkew) {
            ctx.EditTransformCentre();
            return;
        }
        // A range test, which relies on the size cursors having consecutive ids between these two.
        if (cursor >= kCursorSizeNwse && cursor <= kCursorSizeNs) {
            KvMouseInput::SwitchToRotateSkew(view);
            ctx.Repaint();
            return;
        }
    }
    const KvHandleSizes sizes = ctx.HandleSizes();
    const int p = tester.HitTestPoint(points, pos.logical, sizes.pointTolX, sizes.pointTolY);
    if (p >= 0) {
        // Ctrl opens the numeric entry whatever the preference says. Afterwards only the box is
        // recomputed; the transform centre stays where it is.
        if (ctrl) {
            ctx.SetTargetPoint(p);
            ctx.EditTargetPointNumerically();
            ctx.Selection().ComputeSelectionBox();
            return;
        }
        switch (prefs.nPointDblClkMode) {
        case 1:
            ctx.SetTargetPoint(p);
            ToggleTargetPointOnCurve();
            break;
        case 2:
        case 3:
            // Mode 3 is mode 2 plus the nested contours. They are selected first, so that the
            // commit and box update in SelectContourOfPoint include them. Without a contour end
            // there is no range to search and this step is skipped.
            if (prefs.nPointDblClkMode == 3) {
                const int s = FindContourStart(points, p);
                const int e = FindContourEnd(points, p);
                if (e >= 0)
                    KvSelectionOps::SelectContoursNestedIn(points, s, e);
            }
            SelectContourOfPoint(p);
            if (prefs.bAutoOnRetouchRotate)
                KvMouseInput::SwitchToRotateSkew(view);
            ctx.Repaint();
            break;
        case 4:
            ctx.SetTargetPoint(p);
            ctx.EditTargetPointNumerically();
            break;
        default:
            break;
        }
        return;
    }
    std::optional<KvSegmentHit> segment = tester.HitTestOutlineSegment(points, kGlyphSegmentTolerance, pos.logical);
    // A second try with another tolerance that Press does not use, so a double click may act on a
    // contour where a single press began a band.
    if (!segment)
        segment = tester.HitTestOutlineSegment(points, kWideSegmentTolerance, pos.logical);
    if (!segment) {
        // The guides under the pointer become the targets of the guide-line
        // properties, which open on them.
        int vertical = -1, horizontal = -1;
        // Both targets are reset first, so that none from an earlier double click survives when
        // guides are hidden or missed. At a crossing both can be set, and one hit is enough to
        // open the properties.
        ctx.SetTargetGuides(vertical, horizontal);
        if (ctx.GuidesShown()) {
            const KvLogicalRect client = ctx.ClientLogicalRect();
            vertical = tester.HitTestVerticalGuide(ctx.VerticalGuides(), pos.logical, client);
            horizontal = tester.HitTestHorizontalGuide(ctx.HorizontalGuides(), pos.logical, client);
            ctx.SetTargetGuides(vertical, horizontal);
            if (vertical >= 0 || horizontal >= 0)
                ctx.EditGuideProperties();
        }
        return;
    }
    // Must come before the deselection below: mode 0 leaves the selection untouched.
    if (prefs.nContourDblClkMode == 0)
        return;
    // Ctrl adds to the present selection; without it the double click replaces it.
    if (!ctrl)
        KvSelectionOps::SelectNone(points);
    if (prefs.nContourDblClkMode == 1 || prefs.nContourDblClkMode == 2) {
        if (prefs.nContourDblClkMode == 2) {
            const int s = FindContourStart(points, segment->segment);
            const int e = FindContourEnd(points, segment->segment);
            if (e >= 0)
                KvSelectionOps::SelectContoursNestedIn(points, s, e);
        }
        SelectContourOfPoint(segment->segment);
        if (prefs.bAutoOnRetouchRotate)
            KvMouseInput::SwitchToRotateSkew(view);
    } else {
        // Other modes select no contour, so the box is taken down and the selection state is
        // committed as it now stands.
        view.m_bSelBoxValid = 0;
        ctx.CommitSelectionChange();
    }
    ctx.Repaint();
}
