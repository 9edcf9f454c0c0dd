/*
 * Turns a press on the outline into a new point within the segment hit. InsertPoint edits the
 * character's points in place, commits the edit and ends the tool; its result tells Press whether
 * the press is used up or goes on to the select tool or the common handling.
 */
#include "editview/insertpointtool.h"

#include "document/contourops.h"
#include "editview/edittoolcontext.h"
#include "editview/toolgeometry.h"
#include "platform/checkedarray.h"

void KvInsertPointTool::Press(const KvToolEvent& event)
{
    if (InsertPoint(event))
        return;
    if (Context().Char().m_nToolMode == kToolSelect) {
        // The tool has ended: the press goes on as the select tool's, so the new
        // (selected) point under the pointer follows a drag.
        Context().ForwardPress(event);
        return;
    }
    CommonPress(event);
}

bool KvInsertPointTool::InsertPoint(const KvToolEvent& event)
{
    const KvPointerPos& pos = event.pos;
    KvEditToolContext& ctx = Context();
    CCharData& chr = ctx.Char();
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    const std::optional<KvSegmentHit> segment =
        ctx.HitTester().HitTestOutlineSegment(points, kGlyphSegmentTolerance, pos.logical);
    if (!segment)
        return false;
    const bool shift = event.Shift();
    const int i = segment->segment;
    if (shift) {
        if (!AddExtremePointsNearClick(points, pos.snapped.x(), pos.snapped.y(), i))
            return true;
    } else {
        // Past a curve's middle the point goes in after the control: segment 4 with endHalf 1
        // gives k = 5 and new index 6.
        const int k = segment->endHalf ? i + 1 : i;
        if (!IsValidIndex(k, points.size()))
            return true;
        uint16_t flags = m_onCurve ? uint16_t(kPointSelected | kPointOnCurve) : kPointSelected;
        // An insertion after the contour's last point takes over the end flag, or the new point
        // would fall outside the contour.
        if (points[size_t(k)].IsContourEnd()) {
            points[size_t(k)].flags &= uint16_t(~kPointContourEnd);
            flags |= kPointContourEnd;
        }
        points.insert(points.begin() + k + 1, CGlyphPoint(int32_t(pos.font.x()), int32_t(pos.font.y()), int32_t(flags)));
    }
    ctx.CommitEdit();
    ToolEnds(false);
    return shift;
}
