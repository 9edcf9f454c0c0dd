// The drags the select and rotate/skew tools start before their point, curve and band
// gestures: the selection box's handles (move, scale, rotate, skew, transform
// centre), guide lines (existing ones, and new ones pulled out of a ruler) and the
// glyph's metric lines (advance width, left edge, vertical centre, top and bottom).

#include "editview/handledrag.h"

#include "document/kanveldoc.h"
#include "editview/edittool.h"
#include "editview/edittoolcontext.h"
#include "editview/rubberband.h"
#include "editview/selectionops.h"
#include "editview/toolgeometry.h"
#include "editview/viewmapping.h"
#include "geometry/contouroffset.h"
#include "platform/checkedarray.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Relies on the scale cursor ids being consecutive, with kCursorSizeNwse first and kCursorSizeNs
// last. An id put between them would be treated as a scale handle by Press and HandleMove.
bool IsScaleHandle(int id) { return id >= kCursorSizeNwse && id <= kCursorSizeNs; }

bool IsRotateOrSkewHandle(int id)
{
    return id == kCursorRotate || id == kCursorSkewVertical || id == kCursorSkewHorizontal;
}

// Windows' rectangle test: left and top inside, right and bottom outside.
bool InRect(QPoint p, int left, int top, int right, int bottom)
{
    return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
}

// std::tan takes radians, while guides store m_dAngle in degrees.
double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The offset of a guide through the font point p: where it crosses y = 0 (vertical)
// or x = 0 (horizontal). Truncated toward zero; a tilted guide through a far point
// would pass the 16-bit range, so it stops at its edge instead of wrapping.
int16_t GuideOffsetThrough(const CGuideLine& guide, bool vertical, QPoint p)
{
    // Solves the line's equation for its offset. With a tangent of 0.5 and p = (100, 50), a
    // vertical guide gets 100 + 0.5 · 50 = 125 and a horizontal one 50 − 0.5 · 100 = 0. At angle 0
    // the offset is simply the point's own x or y.
    const double t = std::tan(Radians(guide.m_dAngle));
    const double v = vertical ? p.x() + t * p.y() : p.y() - t * p.x();
    // A value that is not finite cannot be converted to an integer, so the guide keeps the offset
    // it had.
    if (!std::isfinite(v))
        return guide.m_nOffset;
    return ClampToCoordinate(int64_t(std::trunc(v)));
}

} // namespace

KvHandleDrag::KvHandleDrag(KvEditToolContext& context, std::vector<CGlyphPoint>& dragStartOutline)
    : m_context(context), m_dragStartOutline(dragStartOutline)
{
}

// ===== Hit tests =================================================================================

KvHandleHit KvHandleDrag::HitTest(QPoint logical, bool rotateForm) const
{
    // Press uses this to choose the handle and HandleRelease to refresh the cursor, so both follow
    // the same rule, including the preference for clicks inside the selection box.
    return HitTestSelectionHandles(m_context.HitTester(), m_context.ViewData(), logical, rotateForm,
                                   m_context.HandleSizes(),
                                   m_context.Document().m_prefs.bEnableInternalClickSelRect != 0);
}

bool KvHandleDrag::HitTestAdvanceMarker(QPoint device) const
{
    const CCharData& chr = m_context.Char();
    // The marker sits on the horizontal ruler, so just the x of the mapped point counts and the
    // font y can be 0.
    const int x = m_context.Mapping().FontToDevice(m_context.Document().GetAdvanceWidth(chr.m_nGlyphIndex), 0).x();
    return m_context.HitTester().HitTestHorizontalRulerMarker(device, x);
}

bool KvHandleDrag::HitTestVerticalCentreMarker(QPoint device) const
{
    const int x = m_context.Mapping().FontToDevice(m_context.Char().m_nVertCenter, 0).x();
    return m_context.HitTester().HitTestHorizontalRulerMarker(device, x);
}

bool KvHandleDrag::HitTestVerticalTopMarker(QPoint device) const
{
    const int y = m_context.Mapping().FontToDevice(0, m_context.Char().m_nVertTop).y();
    return m_context.HitTester().HitTestVerticalRulerMarker(device, y);
}

bool KvHandleDrag::HitTestVerticalBottomMarker(QPoint device) const
{
    // m_nVertBottom is stored as a distance below the baseline, so it is negated to get a font y:
    // 120 stands for y = −120.
    const int y = m_context.Mapping().FontToDevice(0, -m_context.Char().m_nVertBottom).y();
    return m_context.HitTester().HitTestVerticalRulerMarker(device, y);
}

// ===== Press =====================================================================================

bool KvHandleDrag::Press(const KvToolEvent& event)
{
    // Returns true when the press is used up here, either by a Ctrl click that toggles a point or
    // by the start of a handle drag. False leaves the press to the tool's other gestures.
    const KvPointerPos& pos = event.pos;
    CViewData& view = m_context.ViewData();
    CCharData& chr = view.m_charData;
    KvHandleDragState& d = m_state;
    d.downLogical = pos.logical;
    d.downFont = pos.font;
    // Cleared before any early return. An index left over from an earlier press would otherwise be
    // toggled by a later Ctrl click that hits no segment.
    d.selectToggle = d.unselectToggle = -1;
    if (!view.m_bSelBoxValid)
        return false;
    const bool ctrl = event.Ctrl();
    const bool rotateForm = chr.m_nToolMode == kToolRotateSkew;
    const KvDocPreferences& prefs = m_context.Document().m_prefs;

    // With Ctrl a point under the pointer takes precedence over a segment, and both are tested
    // before the handles.
    if (ctrl) {
        std::vector<CGlyphPoint>& points = chr.m_arrPoints;
        const KvHitTester tester = m_context.HitTester();
        const KvHandleSizes sizes = m_context.HandleSizes();
        const int hit = tester.HitTestPoint(points, pos.logical, sizes.pointTolX, sizes.pointTolY);
        if (hit >= 0) {
            // The exclusive-or flips the selection, so a second Ctrl click on the same point
            // undoes the first. The gesture is complete at this point: no handle is recorded and
            // no capture taken.
            points[size_t(hit)].flags ^= kPointSelected;
            m_context.Selection().UpdateSelectionBox(true);
            if (prefs.bAutoOnRetouchRotate)
                KvMouseInput::SwitchToRotateSkew(view);
            m_context.Repaint();
            m_context.CommitSelectionChange();
            return true;
        }
        // The segment is just remembered here. HandleRelease toggles it if a handle drag was
        // started and the pointer is still on the font point of the press; otherwise the gesture
        // counts as a drag. Selected segments are tested first, so at most one of the two indices
        // is set.
        if (prefs.bEnableClickSelectLine) {
            if (const auto selected = tester.HitTestSelectedSegment(points, 6.0, pos.logical))
                d.unselectToggle = selected->segment;
            else if (const auto segment = tester.HitTestOutlineSegment(points, kGlyphSegmentTolerance, pos.logical))
                d.selectToggle = segment->segment;
        }
    }

    const KvHandleHit hit = HitTest(pos.logical, rotateForm);
    // The cursor is updated even when the press is then declined; kCursorArrow means that no
    // handle was hit.
    m_context.SetHoverCursorId(hit.cursorId);
    if (hit.cursorId == kCursorArrow)
        return false;
    if (chr.m_nToolMode != kToolSelect && chr.m_nToolMode != kToolRotateSkew)
        return false;
    // From here on the state describes the drag. handle holds the cursor id, which selects the
    // kind of operation, and boxHandle the position on the box, which ScaleBoxForHandle needs to
    // know which edges move.
    d.handle = hit.cursorId;
    d.boxHandle = hit.handle;
    // The snapped position is the reference for the whole drag: moves, rotations, skews and
    // scalings are measured from it, while the transform centre is measured from downFont.
    d.handleAnchor = pos.snapped;
    d.boxLeft = view.m_nSelLeft;
    d.boxBottom = view.m_nSelBottom;
    d.boxRight = view.m_nSelRight;
    d.boxTop = view.m_nSelTop;
    // anchorPoint and currentPoint are the lower left and upper right corners of the box as last
    // applied, and they advance with the drag. boxLeft to boxTop keep the values at the press.
    d.anchorPoint = QPoint(view.m_nSelLeft, view.m_nSelBottom);
    d.currentPoint = QPoint(view.m_nSelRight, view.m_nSelTop);
    // A full copy of the character before the drag. Rotating, skewing and scaling start from it on
    // each step, so rounding does not build up from one mouse move to the next.
    d.charCopy = chr;
    d.centreAtStart = QPoint(view.m_nTransformCenterX, view.m_nTransformCenterY);
    // (−1, −1) marks the stroke width as not measured yet; HandleMove measures it if Ctrl goes
    // down later in the drag.
    d.strokeWidth = QPoint(-1, -1);
    d.moved = false;
    if (IsScaleHandle(d.handle) && ctrl) {
        const auto [wx, wy] = KvSelectionOps::EstimateStrokeWidth(chr.m_arrPoints);
        d.strokeWidth = QPoint(wx, wy);
    }
    m_dragStartOutline = chr.m_arrPoints;
    // Release finishes a drag only while the capture is held, so it has to be taken for each drag
    // that starts.
    m_context.TakeCapture();
    return true;
}

bool KvHandleDrag::GuideOrMetricPress(const KvToolEvent& event)
{
    // Tries the rulers first, then with Shift the metric lines in the drawing area, and last the
    // existing guides. The first match starts its drag and takes the capture; false means that
    // nothing was hit.
    const KvPointerPos& pos = event.pos;
    const CKanvelDoc& doc = m_context.Document();
    const CCharData& chr = m_context.Char();
    const KvHitTester tester = m_context.HitTester();
    KvHandleDragState& d = m_state;
    d.downLogical = pos.logical;
    d.downFont = pos.font;
    const bool shift = event.Shift();
    // A locked metric cannot be grabbed, neither by its ruler marker nor with Shift on its line.
    // The vertical metrics also need m_bVertMetrics.
    const bool advanceShown = !chr.m_bWidthLock;
    const bool centreShown = chr.m_bVertMetrics && !chr.m_bVertCenterLock;
    const bool topBottomShown = chr.m_bVertMetrics && !chr.m_bVertMetricsLock;
    // A character shown in its vertical form keeps the top line of that form.
    const bool topFixed = chr.m_bVertical
                          && doc.HasVerticalForm(uint32_t(chr.m_nCode), chr.m_nCodeType, doc.m_nFontKind);
    // Records which line is dragged; Move and Release then pass their events to the metric line
    // methods for as long as d.metric is not None.
    auto startMetric = [&](KvMetricLine line) {
        d.metric = line;
        d.leftLinePreview = 0;
        m_context.TakeCapture();
        return true;
    };
    // Both flags are set for the corner between the rulers, which pulls out a vertical and a
    // horizontal guide in one drag.
    auto startGuides = [&](bool vertical, bool horizontal) {
        if (vertical)
            StartNewGuide(true, pos.font);
        if (horizontal)
            StartNewGuide(false, pos.font);
        m_context.TakeCapture();
        m_context.Repaint();
        return true;
    };

    if (m_context.RulersShown()) {
        // Rulers have a fixed place in the window, so the zones are tested in device coordinates
        // rather than logical ones.
        const QPoint device = m_context.Mapping().LogicalToDevice(pos.logical);
        const QSize client = m_context.ClientSize();
        const QSize ruler = m_context.RulerSize();
        // The corner has to be tested first, because the rectangles of both rulers below start at
        // (0, 0) and contain it.
        if (InRect(device, 0, 0, ruler.width(), ruler.height())) {
            if (m_context.GuidesShown())
                return startGuides(true, true);
        } else if (InRect(device, 0, 0, client.width(), ruler.height())) {
            // Markers go before new guides; otherwise a press on a marker would pull a guide out
            // of the ruler instead of moving the metric.
            if (advanceShown && HitTestAdvanceMarker(device))
                return startMetric(KvMetricLine::Advance);
            if (centreShown && HitTestVerticalCentreMarker(device))
                return startMetric(KvMetricLine::Centre);
            if (m_context.GuidesShown())
                return startGuides(false, true);
        } else if (InRect(device, 0, 0, ruler.width(), client.height())) {
            if (topBottomShown && !topFixed && HitTestVerticalTopMarker(device))
                return startMetric(KvMetricLine::Top);
            if (topBottomShown && HitTestVerticalBottomMarker(device))
                return startMetric(KvMetricLine::Bottom);
            if (m_context.GuidesShown())
                return startGuides(true, false);
        }
    }

    if (shift) {
        const int x = pos.logical.x(), y = pos.logical.y();
        // The advance line is tested before the left line. With an advance width of 0 both lie at
        // x = 0, and taking the advance line lets the user widen the glyph again.
        if (advanceShown && tester.IsOnVerticalMetricLine(doc.GetAdvanceWidth(chr.m_nGlyphIndex), x))
            return startMetric(KvMetricLine::Advance);
        // The left line has no ruler marker, so Shift on the line is the way to drag it.
        if (advanceShown && tester.IsOnVerticalMetricLine(0, x))
            return startMetric(KvMetricLine::Left);
        if (centreShown && tester.IsOnVerticalMetricLine(chr.m_nVertCenter, x))
            return startMetric(KvMetricLine::Centre);
        if (topBottomShown) {
            if (!topFixed && tester.IsOnHorizontalMetricLine(chr.m_nVertTop, y))
                return startMetric(KvMetricLine::Top);
            if (tester.IsOnHorizontalMetricLine(-chr.m_nVertBottom, y))
                return startMetric(KvMetricLine::Bottom);
        }
    }

    if (m_context.GuidesShown()) {
        std::vector<CGuideLine>& vertGuides = m_context.VerticalGuides();
        std::vector<CGuideLine>& horzGuides = m_context.HorizontalGuides();
        const KvLogicalRect client = m_context.ClientLogicalRect();
        // Both kinds are tested, so a press where a vertical and a horizontal guide cross can pick
        // up the two together.
        const int v = tester.HitTestVerticalGuide(vertGuides, pos.logical, client);
        const int h = tester.HitTestHorizontalGuide(horzGuides, pos.logical, client);
        // A locked guide stays where it is.
        if (v >= 0 && !vertGuides[size_t(v)].m_bLocked) {
            // The guide leaves its array for the time of the drag and lives in the state. The
            // untouched copy and the index allow GuideRelease to put it back if the gesture is
            // lost.
            d.draggedVertGuide = d.vertGuideBefore = vertGuides[size_t(v)];
            d.vertGuideOrigin = v;
            vertGuides.erase(vertGuides.begin() + v);
            d.vertGuideDrag = true;
        }
        if (h >= 0 && !horzGuides[size_t(h)].m_bLocked) {
            d.draggedHorzGuide = d.horzGuideBefore = horzGuides[size_t(h)];
            d.horzGuideOrigin = h;
            horzGuides.erase(horzGuides.begin() + h);
            d.horzGuideDrag = true;
        }
        if (d.IsGuideDrag()) {
            m_context.TakeCapture();
            return true;
        }
    }
    return false;
}

void KvHandleDrag::StartNewGuide(bool vertical, QPoint fontPoint)
{
    KvHandleDragState& d = m_state;
    CGuideLine guide;
    // The press point can lie outside the coordinate range when the view is scrolled far, so the
    // offset is clamped before it is stored.
    guide.m_nOffset = ClampToCoordinate(int64_t(vertical ? fontPoint.x() : fontPoint.y()));
    if (vertical) {
        d.draggedVertGuide = d.vertGuideBefore = guide;
        // Origin −1 says that the guide has no place in the array yet, so a lost gesture discards
        // it instead of inserting it.
        d.vertGuideOrigin = -1;
        d.vertGuideDrag = true;
    } else {
        d.draggedHorzGuide = d.horzGuideBefore = guide;
        d.horzGuideOrigin = -1;
        d.horzGuideDrag = true;
    }
}

// ===== Move ======================================================================================

bool KvHandleDrag::Move(const KvToolEvent& event)
{
    // A press starts one kind of drag, and the matching branch handles the event. False means that
    // no drag of this class is running.
    const KvPointerPos& pos = event.pos;
    KvHandleDragState& d = m_state;
    if (d.IsGuideDrag()) {
        if (d.vertGuideDrag)
            d.draggedVertGuide.m_nOffset = GuideOffsetThrough(d.draggedVertGuide, true, pos.font);
        if (d.horzGuideDrag)
            d.draggedHorzGuide.m_nOffset = GuideOffsetThrough(d.draggedHorzGuide, false, pos.font);
        m_context.Repaint();
        return true;
    }
    if (d.metric != KvMetricLine::None) {
        MetricLineMove(pos.font);
        m_context.Repaint();
        return true;
    }
    if (d.handle == 0)
        return false;
    // If the selection box became invalid during the drag, the event is still used up but nothing
    // is changed.
    if (!m_context.ViewData().m_bSelBoxValid)
        return true;
    d.moved = true;
    HandleMove(event);
    return true;
}

void KvHandleDrag::HandleMove(const KvToolEvent& event)
{
    const KvPointerPos& pos = event.pos;
    CViewData& view = m_context.ViewData();
    KvHandleDragState& d = m_state;
    KvSelectionEditor editor = m_context.Selection();
    const bool shift = event.Shift();
    const bool ctrl = event.Ctrl();
    // A is the snapped start and p the unsnapped pointer. L, B, R and T are the box at the press,
    // not its current state.
    const QPoint A = d.handleAnchor;
    const QPoint p = pos.font;
    const int32_t L = d.boxLeft, B = d.boxBottom, R = d.boxRight, T = d.boxTop;

    if (d.handle == kCursorMove) {
        QPoint s = pos.snapped;
        if (shift)
            s = SnapToEightDirections(A.x(), A.y(), s.x(), s.y());
        // Moving is done in steps: the target corner is worked out from the start of the drag, and
        // the points move by its difference from the corner reached last. With L = 100, a start at
        // x = 110 and the pointer at 135, the corner goes to 125; if the last step left it at 120,
        // the points move by 5.
        const QPoint corner(L + s.x() - A.x(), B + s.y() - A.y());
        const QPoint delta = corner - d.anchorPoint;
        editor.MoveSelectedPoints(delta.x(), delta.y());
        editor.MoveTransformCentre(delta.x(), delta.y());
        // Must follow each move of the points, since the next step and HandleRelease take their
        // difference from it.
        d.anchorPoint = corner;
        d.currentPoint = QPoint(R + s.x() - A.x(), T + s.y() - A.y());
        ShowDragBox({QPoint(d.anchorPoint.x(), d.currentPoint.y()), d.currentPoint,
                     QPoint(d.currentPoint.x(), d.anchorPoint.y()), d.anchorPoint});
        return;
    }
    if (IsRotateOrSkewHandle(d.handle)) {
        using PointOp = QPoint (KvSelectionEditor::*)(int, int, int, int, int, int) const;
        // The operation that fits the handle is kept as a member pointer, so the four corners of
        // the box go through the same transformation as the outline and the drawn frame matches
        // it.
        PointOp op = &KvSelectionEditor::RotatePointByDrag;
        if (d.handle == kCursorRotate) {
            // The start copy and the whole path from A to p are passed, not the step since the
            // last event, so repeated calls do not add up.
            editor.RotateSelectionByDrag(d.charCopy, A.x(), A.y(), p.x(), p.y());
        } else if (d.handle == kCursorSkewVertical) {
            editor.SkewVerticalByDrag(d.charCopy, A.x(), A.y(), p.x(), p.y());
            op = &KvSelectionEditor::SkewPointVerticalByDrag;
        } else {
            editor.SkewHorizontalByDrag(d.charCopy, A.x(), A.y(), p.x(), p.y());
            op = &KvSelectionEditor::SkewPointHorizontalByDrag;
        }
        std::array<QPoint, 4> corners{QPoint(L, T), QPoint(R, T), QPoint(R, B), QPoint(L, B)};
        for (QPoint& c : corners)
            c = (editor.*op)(A.x(), A.y(), p.x(), p.y(), c.x(), c.y());
        ShowDragBox(corners);
        return;
    }
    if (d.handle == kCursorTransformCentre) {
        // Worked out from the centre at the press plus the full pointer movement, so the centre
        // does not jump to the pointer when it was grabbed off its middle.
        const QPoint centre = d.centreAtStart + (p - d.downFont);
        view.m_nTransformCenterX = centre.x();
        view.m_nTransformCenterY = centre.y();
        m_context.Repaint();
        return;
    }
    if (!IsScaleHandle(d.handle))
        return;

    // Ctrl may be pressed after the drag began. The width is then measured on the start copy,
    // because the live outline may already be scaled.
    if (ctrl && d.strokeWidth == QPoint(-1, -1)) {
        const auto [wx, wy] = KvSelectionOps::EstimateStrokeWidth(d.charCopy.m_arrPoints);
        d.strokeWidth = QPoint(wx, wy);
    }
    const KvScaleDrag scale = ScaleBoxForHandle(KvScaleBox{L, B, R, T}, d.boxHandle, p - A, shift, event.alt);
    if (!scale.valid)
        return;   // inside out: the last scaled state stays
    CCharData& chr = view.m_charData;
    // Outline and centre go back to their start before scaling, as the factors relate to the box
    // at the press. Without this they would compound: a box dragged from 200 to 300 would be
    // scaled by 1.5 again on the next mouse move.
    chr.m_arrPoints = d.charCopy.m_arrPoints;
    view.m_nTransformCenterX = d.centreAtStart.x();
    view.m_nTransformCenterY = d.centreAtStart.y();
    editor.ScaleSelectedPoints(scale.fixedX, scale.fixedY, scale.numX, scale.denX, scale.numY, scale.denY);
    // Skipped when the estimate is zero in both directions or was not made.
    if (ctrl && d.strokeWidth != QPoint(0, 0) && d.strokeWidth != QPoint(-1, -1)) {
        // The selected strokes keep their width while the shape scales: the contours
        // grow (or shrink) by half the change scaling gives the stroke.
        const int32_t oldW = std::abs(L - R), oldH = std::abs(B - T);
        const int32_t newW = scale.box.right - scale.box.left, newH = scale.box.top - scale.box.bottom;
        auto offset = [](int32_t width, int32_t newExtent, int32_t oldExtent) {
            if (newExtent == oldExtent || oldExtent == 0)
                return 0;
            // A stroke 80 wide in a box going from 200 to 300 would become 120. The result is (80
            // − 120) · 0.5 = −20, so each side of the stroke gives up 20 and it is 80 again.
            // Shrinking the box gives a positive offset.
            return int((width - double(newExtent) / oldExtent * width) * 0.5);
        };
        ContourOffsetRequest request;
        request.outline = &chr.m_arrPoints;
        request.xOffsetFontUnits = offset(d.strokeWidth.x(), newW, oldW);
        request.yOffsetFontUnits = offset(d.strokeWidth.y(), newH, oldH);
        // With selectedOnly the offset is limited to the selection, the same part of the outline
        // that was scaled.
        request.keepWidth = request.keepHeight = request.keepBox = request.selectedOnly = 1;
        OffsetSelectedContours(request);
    }
    d.anchorPoint = QPoint(scale.box.left, scale.box.bottom);
    d.currentPoint = QPoint(scale.box.right, scale.box.top);
    ShowDragBox({QPoint(scale.box.left, scale.box.top), QPoint(scale.box.right, scale.box.top),
                 QPoint(scale.box.right, scale.box.bottom), QPoint(scale.box.left, scale.box.bottom)});
}

void KvHandleDrag::MetricLineMove(QPoint p)
{
    // Apart from the left line, the character's metrics are changed directly while dragging, so
    // the repaint after each move shows the new value.
    CKanvelDoc& doc = m_context.Document();
    CCharData& chr = m_context.Char();
    KvHandleDragState& d = m_state;
    const bool halfWidth = doc.m_prefs.bVertCenterIsHalfWidth != 0;
    switch (d.metric) {
    case KvMetricLine::Advance: {
        const int32_t w = std::max(0, p.x());
        // The field is a signed 16-bit value, but the advance is read back through uint16_t: 40000
        // is stored as −25536 and reads as 40000 again. Code that uses the field has to keep that
        // cast.
        chr.m_nAdvanceWidth = int16_t(w);
        doc.SetAdvanceWidth(chr.m_nGlyphIndex, uint16_t(w));
        // With this preference the centre and the advance are tied together, and dragging either
        // one updates the other.
        if (halfWidth)
            chr.m_nVertCenter = int16_t(w / 2);
        break;
    }
    case KvMetricLine::Left:
        // Just a preview: outline and advance stay as they are until MetricLineRelease. The
        // position stops at the advance width, so the remaining advance cannot fall below 0.
        d.leftLinePreview = int16_t(std::min<int32_t>(p.x(), uint16_t(chr.m_nAdvanceWidth)));
        break;
    case KvMetricLine::Centre:
        chr.m_nVertCenter = int16_t(p.x());
        if (halfWidth) {
            // Twice an edit-range value still fits the 16 bits the advance is read as.
            const uint16_t w = p.x() < 0 ? 0 : uint16_t(2 * p.x());
            chr.m_nAdvanceWidth = int16_t(w);
            doc.SetAdvanceWidth(chr.m_nGlyphIndex, w);
        }
        break;
    case KvMetricLine::Top:
        // The top line stops at the bottom line and, in the next case, the bottom line at the top
        // one. Their sum, which MetricLineRelease stores as the advance height, therefore does not
        // become negative.
        chr.m_nVertTop = int16_t(std::max<int32_t>(p.y(), -chr.m_nVertBottom));
        break;
    case KvMetricLine::Bottom:
        // The font y is negated for storage: a pointer at y = −120 gives 120.
        chr.m_nVertBottom = int16_t(-std::min<int32_t>(p.y(), chr.m_nVertTop));
        break;
    case KvMetricLine::None:
        break;
    }
}

// The dotted outline of the dragged box over a fresh copy of the picture, shown at once.
void KvHandleDrag::ShowDragBox(const std::array<QPoint, 4>& corners)
{
    m_context.Repaint();
    const double zoom = m_context.Zoom();
    m_context.ShowFeedback([&](KvCanvas& canvas) { KvRubberBand::DrawBandQuad(canvas, zoom, corners); },
                           KvEditToolContext::Clip::RulersWhenShown);
}

// ===== Release ===================================================================================

bool KvHandleDrag::Release(const KvToolEvent& event, bool lost)
{
    // Tests the kinds of drag in the same order as Move. A lost gesture makes a difference to
    // guides alone; metric and handle drags end in the same way as with a normal release.
    KvHandleDragState& d = m_state;
    if (d.IsGuideDrag()) {
        if (m_context.HasCapture())
            GuideRelease(event, lost);
        return true;
    }
    if (d.metric != KvMetricLine::None) {
        if (m_context.HasCapture())
            MetricLineRelease(event.pos.font);
        return true;
    }
    if (d.handle == 0)
        return false;
    if (m_context.HasCapture())
        HandleRelease(event);
    // Cleared after HandleRelease, which still needs the id to choose its operation.
    d.handle = 0;
    return true;
}

void KvHandleDrag::SelectCurveAround(int index, bool select)
{
    // Used by a Ctrl click without movement, with the segment index that Press remembered.
    std::vector<CGlyphPoint>& points = m_context.Char().m_arrPoints;
    if (select)
        KvSelectionOps::SelectCurveAroundPoint(points, index);
    else
        KvSelectionOps::UnselectCurveAroundPoint(points, index);
    m_context.CommitSelectionChange();
    m_context.Selection().UpdateSelectionBox(true);
}

void KvHandleDrag::HandleRelease(const KvToolEvent& event)
{
    const KvPointerPos& pos = event.pos;
    CViewData& view = m_context.ViewData();
    KvHandleDragState& d = m_state;
    KvSelectionEditor editor = m_context.Selection();
    const bool ctrl = event.Ctrl();
    const int id = d.handle;
    m_context.ReleaseCapture();
    // A release on the font point of the press counts as a click, so it makes no edit.
    if (view.m_bSelBoxValid && pos.font != d.downFont) {
        const QPoint A = d.handleAnchor, p = pos.font;
        if (id == kCursorMove) {
            QPoint s = pos.snapped;
            if (event.Shift())
                s = SnapToEightDirections(A.x(), A.y(), s.x(), s.y());
            // What is left between the target corner and the one the last HandleMove reached. It
            // is 0 when the pointer has not moved since, so the last step is not applied twice.
            const int32_t dx = s.x() + d.boxLeft - A.x() - d.anchorPoint.x();
            const int32_t dy = s.y() + d.boxBottom - A.y() - d.anchorPoint.y();
            editor.MoveSelectedPoints(dx, dy);
            editor.MoveTransformCentre(dx, dy);
        } else if (id == kCursorRotate) {
            // Repeats the operation from the start copy for the final pointer position, replacing
            // the result of the last move. Scaling has no branch here: the outline keeps the last
            // valid state from HandleMove.
            editor.RotateSelectionByDrag(d.charCopy, A.x(), A.y(), p.x(), p.y());
        } else if (id == kCursorSkewVertical) {
            editor.SkewVerticalByDrag(d.charCopy, A.x(), A.y(), p.x(), p.y());
        } else if (id == kCursorSkewHorizontal) {
            editor.SkewHorizontalByDrag(d.charCopy, A.x(), A.y(), p.x(), p.y());
        }
        // Moving the transform centre changes no outline point, so it makes no edit.
        if (id != kCursorTransformCentre && id != kCursorArrow) {
            editor.ComputeSelectionBox();
            m_context.CommitEdit();
        }
    } else if (pos.font == d.downFont && ctrl) {
        const size_t count = m_context.Char().m_arrPoints.size();
        // Press leaves −1 when no segment was hit, and the check also covers an index beyond the
        // present point count.
        if (IsValidIndex(d.selectToggle, count))
            SelectCurveAround(d.selectToggle, true);
        else if (IsValidIndex(d.unselectToggle, count))
            SelectCurveAround(d.unselectToggle, false);
    }
    // The box may have moved away from the pointer or changed its shape, so the cursor is chosen
    // anew.
    if (view.m_bSelBoxValid)
        m_context.SetHoverCursorId(HitTest(pos.logical, m_context.Char().m_nToolMode == kToolRotateSkew).cursorId);
    // Both copies of the outline served the drag alone; dropping them frees their memory until the
    // next press.
    m_dragStartOutline.clear();
    d.charCopy = CCharData();
    m_context.Repaint();
}

void KvHandleDrag::GuideRelease(const KvToolEvent& event, bool lost)
{
    const KvPointerPos& pos = event.pos;
    KvHandleDragState& d = m_state;
    std::vector<CGuideLine>& vertGuides = m_context.VerticalGuides();
    std::vector<CGuideLine>& horzGuides = m_context.HorizontalGuides();
    m_context.ReleaseCapture();
    if (lost) {
        // The gesture was lost before its release: a guide taken from its array goes
        // back where it was, a guide pulled out of a ruler is not made.
        if (d.vertGuideDrag && d.vertGuideOrigin >= 0) {
            // The index is limited to the current size, so the insertion stays valid if the array
            // has become shorter during the drag.
            const size_t at = std::min(size_t(d.vertGuideOrigin), vertGuides.size());
            vertGuides.insert(vertGuides.begin() + ptrdiff_t(at), d.vertGuideBefore);
        }
        if (d.horzGuideDrag && d.horzGuideOrigin >= 0) {
            const size_t at = std::min(size_t(d.horzGuideOrigin), horzGuides.size());
            horzGuides.insert(horzGuides.begin() + ptrdiff_t(at), d.horzGuideBefore);
        }
    } else {
        const QPoint device = m_context.Mapping().LogicalToDevice(pos.logical);
        const QSize client = m_context.ClientSize();
        const QSize ruler = m_context.RulerSize();
        const bool rulers = m_context.RulersShown();
        const QPoint moved = pos.logical - d.downLogical;
        // Compares squared lengths in logical pixels, in 64 bits so that the products cannot
        // overflow. A movement of (1, 1) gives 2 and counts as a click; (2, 0) gives 4 and counts
        // as a drag.
        const bool far = int64_t(moved.x()) * moved.x() + int64_t(moved.y()) * moved.y() >= 4;
        if (d.vertGuideDrag) {
            // An upright guide released on the ruler it is pulled from is discarded, which is how
            // a guide is deleted. A tilted guide is kept there. The horizontal guide follows the
            // same rule with the other ruler.
            const bool dropped = rulers && InRect(device, 0, 0, ruler.width(), client.height())
                                 && d.draggedVertGuide.m_dAngle == 0.0;
            if (!dropped) {
                // A guide moved by less than 2 pixels keeps its exact offset.
                d.draggedVertGuide.m_nOffset = far ? GuideOffsetThrough(d.draggedVertGuide, true, pos.font)
                                                   : d.vertGuideBefore.m_nOffset;
                // The guide goes to the end of the array, not to its old index, so a drag can
                // change the order of the guides.
                vertGuides.push_back(d.draggedVertGuide);
            }
        }
        if (d.horzGuideDrag) {
            const bool dropped = rulers && InRect(device, 0, 0, client.width(), ruler.height())
                                 && d.draggedHorzGuide.m_dAngle == 0.0;
            if (!dropped) {
                d.draggedHorzGuide.m_nOffset = far ? GuideOffsetThrough(d.draggedHorzGuide, false, pos.font)
                                                   : d.horzGuideBefore.m_nOffset;
                horzGuides.push_back(d.draggedHorzGuide);
            }
        }
    }
    // Ends the drag in the state for both the normal and the lost case; otherwise Move would go on
    // treating the pointer as dragging a guide.
    d.vertGuideDrag = d.horzGuideDrag = false;
    d.vertGuideOrigin = d.horzGuideOrigin = -1;
    m_context.Repaint();
}

void KvHandleDrag::MetricLineRelease(QPoint p)
{
    CKanvelDoc& doc = m_context.Document();
    CCharData& chr = m_context.Char();
    KvHandleDragState& d = m_state;
    // Kept in a local variable because the state is reset before the line is dealt with.
    const KvMetricLine line = d.metric;
    m_context.ReleaseCapture();
    d.metric = KvMetricLine::None;
    switch (line) {
    case KvMetricLine::Left: {
        // The dragged position becomes the origin: every point moves left by it and
        // the advance shrinks by as much.
        const int16_t shift = int16_t(-std::min<int32_t>(uint16_t(chr.m_nAdvanceWidth), p.x()));
        for (CGlyphPoint& pt : chr.m_arrPoints)
            pt.x = ClampToCoordinate(int64_t(pt.x) + shift);
        chr.m_nAdvanceWidth = int16_t(chr.m_nAdvanceWidth + shift);
        doc.SetAdvanceWidth(chr.m_nGlyphIndex, uint16_t(chr.m_nAdvanceWidth));
        if (doc.m_prefs.bVertCenterIsHalfWidth)
            chr.m_nVertCenter = int16_t(uint16_t(chr.m_nAdvanceWidth) / 2);
        d.leftLinePreview = 0;
        // The selected points have moved with the rest of the outline, so the box has to be
        // computed again.
        if (m_context.ViewData().m_bSelBoxValid)
            m_context.Selection().ComputeSelectionBox();
        break;
    }
    case KvMetricLine::Top:
    case KvMetricLine::Bottom: {
        // The height is the distance between the two lines, for example 880 + 120 = 1000. During
        // the drag just the character's own values changed; the document receives the height here.
        const uint16_t glyph = doc.FindGlyphIndex(uint32_t(chr.m_nCode), uint32_t(chr.m_nVariationSelector),
                                                  chr.m_nCodeType, true);
        doc.SetAdvanceHeight(glyph, uint16_t(chr.m_nVertTop + chr.m_nVertBottom));
        break;
    }
    default:
        // The advance and centre lines need nothing more, as MetricLineMove has already written
        // their values to the character and the document.
        break;
    }
    // One undo step holds the outline and the metrics together; undoing it puts the
    // document's advance back as well.
    chr.m_bModified = 1;
    m_context.PushUndoSnapshot();
    m_context.Repaint();
}

// ===== Scaling geometry ============================================================================

KvScaleDrag ScaleBoxForHandle(const KvScaleBox& box, int handle, QPoint delta, bool keepRatio, bool aboutCentre)
{
    KvScaleDrag r;
    const int32_t L = box.left, B = box.bottom, R = box.right, T = box.top;
    // Handles are numbered clockwise from the top left corner: 1, 3, 5 and 7 are corners, 2, 4, 6
    // and 8 the middles of the top, right, bottom and left edges. A corner sets two of the four
    // flags.
    const bool left = handle == 1 || handle == 7 || handle == 8;
    const bool right = handle == 3 || handle == 4 || handle == 5;
    const bool top = handle == 1 || handle == 2 || handle == 3;
    const bool bottom = handle == 5 || handle == 6 || handle == 7;
    const bool corner = handle == 1 || handle == 3 || handle == 5 || handle == 7;
    // Any other number moves no edge, so the result is returned without being marked valid.
    if (!left && !right && !top && !bottom)
        return r;
    const int32_t oldW = R - L, oldH = T - B;
    KvScaleBox n = box;
    if (left)
        n.left = L + delta.x();
    if (right)
        n.right = R + delta.x();
    if (top)
        n.top = T + delta.y();
    if (bottom)
        n.bottom = B + delta.y();
    // Integer division, so the centre of 0 … 101 is 50.
    const int32_t cx = (L + R) / 2, cy = (B + T) / 2;
    auto ratio = [&] {
        // The larger of the two growth factors leads. A box without width or height contributes 0
        // for that direction instead of dividing by zero.
        return std::max(oldW ? double(n.right - n.left) / oldW : 0.0, oldH ? double(n.top - n.bottom) / oldH : 0.0);
    };
    if (!aboutCentre) {
        // A dragged edge must stay strictly on its side of the opposite one. Otherwise the result
        // is not valid and HandleMove keeps the last scaled state.
        if ((left && !(n.left < R)) || (right && !(n.right > L)) || (top && !(n.top > B))
            || (bottom && !(n.bottom < T)))
            return r;
        if (corner && keepRatio) {
            // A 200 × 100 box at the origin, dragged at handle 3 by (100, 20), would be 300 × 120.
            // The factors are 1.5 and 1.2, so k = 1.5 and the box becomes 300 × 150, with the
            // lower left corner in place.
            const double k = ratio();
            if (left)
                n.left = R - int32_t(oldW * k);
            if (right)
                n.right = L + int32_t(oldW * k);
            if (top)
                n.top = B + int32_t(oldH * k);
            if (bottom)
                n.bottom = T - int32_t(oldH * k);
        }
        // The edge opposite the dragged one stays put. A direction the handle does not move gets
        // 1, and no factor is set for it below.
        r.fixedX = left ? R : right ? L : 1;
        r.fixedY = top ? B : bottom ? T : 1;
    } else {
        // About the centre, the limit is the centre itself rather than the opposite edge, since
        // both edges would meet there.
        if ((left && !(n.left < cx)) || (right && !(n.right > cx)) || (top && !(n.top > cy))
            || (bottom && !(n.bottom < cy)))
            return r;
        if (left)
            n.right = 2 * cx - n.left;
        if (right)
            n.left = 2 * cx - n.right;
        if (top)
            n.bottom = 2 * cy - n.top;
        if (bottom)
            n.top = 2 * cy - n.bottom;
        if (corner && keepRatio) {
            // Taken after mirroring, so the factors compare the full new size with the old one.
            // Each half of the box is then scaled from the centre.
            const double k = ratio();
            n.left = cx - int32_t((oldW / 2) * k);
            n.right = cx + int32_t((oldW / 2) * k);
            n.bottom = cy - int32_t((oldH / 2) * k);
            n.top = cy + int32_t((oldH / 2) * k);
        }
        r.fixedX = cx;
        r.fixedY = cy;
    }
    const bool xChanges = (left || right) || (aboutCentre && corner && keepRatio);
    const bool yChanges = (top || bottom) || (aboutCentre && corner && keepRatio);
    // The factor is passed as a fraction of new over old size, such as 300 / 200. An outline
    // without extent in this direction sets none, which keeps a zero out of the denominator.
    if (xChanges && oldW != 0) {
        r.numX = n.right - n.left;
        r.denX = oldW;
    }
    if (yChanges && oldH != 0) {
        r.numY = n.top - n.bottom;
        r.denY = oldH;
    }
    r.box = n;
    r.valid = true;
    return r;
}
