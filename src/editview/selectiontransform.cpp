/*
 * Keeps the selection box and the transform centre of the edit view, and moves, rotates, skews and
 * scales the selected points about that centre. The box, its valid flag, the centre and the points
 * all live in the shared view data, so the centre has to be set before a transform reads it.
 * Transforms given by an angle or ratio work on the current coordinates; the drag versions
 * recompute from a copy taken before the drag. A separate function at the end records undo
 * snapshots.
 */
#include "editview/selectiontransform.h"

#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

// Saturates instead of wrapping: 40000 becomes 32767. Arguments must be int64_t or double already,
// since a plain int would be ambiguous between the two overloads.
int16_t ClampToCoordinate(int64_t value)
{
    return int16_t(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

int16_t ClampToCoordinate(double value)
{
    return kvnum::RoundToInt16(value);
}

namespace {

double Radians(double degrees)
{
    // acos(-1.0) is pi.
    return std::acos(-1.0) * degrees / 180.0;
}

int32_t ClampToInt32(double v)
{
    return kvnum::RoundClamped<int32_t>(v);
}

} // namespace

// Fills the box from the selected points. With nothing selected it returns false and leaves the
// old box standing; the valid flag is not touched either way.
bool KvSelectionEditor::ComputeSelectionBox()
{
    const auto& points = m_view.m_charData.m_arrPoints;
    int32_t minX = std::numeric_limits<int32_t>::max(), minY = minX;
    int32_t maxX = std::numeric_limits<int32_t>::min(), maxY = maxX;
    bool any = false;
    for (const CGlyphPoint& p : points) {
        if (!p.IsSelected())
            continue;
        any = true;
        minX = std::min<int32_t>(minX, p.x);
        maxX = std::max<int32_t>(maxX, p.x);
        minY = std::min<int32_t>(minY, p.y);
        maxY = std::max<int32_t>(maxY, p.y);
    }
    if (!any)
        return false;
    m_view.m_nSelLeft = minX;
    m_view.m_nSelBottom = minY;
    m_view.m_nSelRight = maxX;
    m_view.m_nSelTop = maxY;
    return true;
}

bool KvSelectionEditor::UpdateSelectionBox(bool recentre)
{
    // Cleared first, so that both failures below leave the box marked invalid, even where
    // ComputeSelectionBox has already written new edges.
    m_view.m_bSelBoxValid = 0;
    if (!ComputeSelectionBox() || !HasSelectionExtent())
        return false;
    if (recentre)
        ResetTransformCentre();
    m_view.m_bSelBoxValid = 1;
    return true;
}

// Differs from UpdateSelectionBox in that a selection at a single position succeeds too: it gets a
// centre, but the valid flag is not raised for it.
bool KvSelectionEditor::BoxNewSelection()
{
    if (!ComputeSelectionBox())
        return false;
    ResetTransformCentre();
    if (HasSelectionExtent())
        m_view.m_bSelBoxValid = 1;
    return true;
}

// Compares positions and not counts, so several selected points lying on one spot have no extent.
// Checking against the first is enough, since any two that differ cannot both equal it.
bool KvSelectionEditor::HasSelectionExtent() const
{
    const CGlyphPoint* first = nullptr;
    for (const CGlyphPoint& p : m_view.m_charData.m_arrPoints) {
        if (!p.IsSelected())
            continue;
        if (!first)
            first = &p;
        else if (p.x != first->x || p.y != first->y)
            return true;
    }
    return false;
}

// Counts points wherever they lie, so two on the same spot are enough here, unlike in
// HasSelectionExtent.
bool KvSelectionEditor::HasTwoSelectedPoints() const
{
    int count = 0;
    for (const CGlyphPoint& p : m_view.m_charData.m_arrPoints) {
        if (p.IsSelected() && ++count == 2)
            return true;
    }
    return false;
}

void KvSelectionEditor::ResetTransformCentre()
{
    // 64-bit sums: the box may hold a rubber band anywhere in 32 bits.
    m_view.m_nTransformCenterX = int32_t((int64_t(m_view.m_nSelLeft) + m_view.m_nSelRight) / 2);
    // The division truncates towards zero: edges 100 and 301 give 200, and -3 and 0 give -1.
    m_view.m_nTransformCenterY = int32_t((int64_t(m_view.m_nSelBottom) + m_view.m_nSelTop) / 2);
}

// Row by row from the top, left to right: index 0 is top left, 4 the middle, 8 bottom right. The
// edges are put in order first because a box left by a rubber band may be reversed.
std::array<QPoint, 9> KvSelectionEditor::GetSelectionReferencePoints() const
{
    const CViewData& v = m_view;
    const int xmin = std::min(v.m_nSelLeft, v.m_nSelRight), xmax = std::max(v.m_nSelLeft, v.m_nSelRight);
    const int ymin = std::min(v.m_nSelBottom, v.m_nSelTop), ymax = std::max(v.m_nSelBottom, v.m_nSelTop);
    const int xmid = int((int64_t(v.m_nSelLeft) + v.m_nSelRight) / 2);
    const int ymid = int((int64_t(v.m_nSelBottom) + v.m_nSelTop) / 2);
    return {QPoint(xmin, ymax), QPoint(xmid, ymax), QPoint(xmax, ymax), QPoint(xmin, ymid), QPoint(xmid, ymid),
            QPoint(xmax, ymid), QPoint(xmin, ymin), QPoint(xmid, ymin), QPoint(xmax, ymin)};
}

void KvSelectionEditor::MoveTransformCentre(int32_t dx, int32_t dy)
{
    // The sum is formed in double, which holds 32-bit integers exactly, so it cannot overflow
    // before it is clamped.
    m_view.m_nTransformCenterX = ClampToInt32(double(m_view.m_nTransformCenterX) + dx);
    m_view.m_nTransformCenterY = ClampToInt32(double(m_view.m_nTransformCenterY) + dy);
}

void KvSelectionEditor::ClearPointSelection()
{
    for (CGlyphPoint& p : m_view.m_charData.m_arrPoints)
        p.flags &= uint16_t(~kPointSelected);
}

bool KvSelectionEditor::HasSelectedPoints() const
{
    return std::ranges::any_of(m_view.m_charData.m_arrPoints, &CGlyphPoint::IsSelected);
}

namespace {

// Each coordinate is clamped on its own, so a move into the limit cannot be undone by the opposite
// move: 32760 + 20 stops at 32767, and - 20 then gives 32747.
void MoveSelected(std::vector<CGlyphPoint>& points, int32_t dx, int32_t dy)
{
    for (CGlyphPoint& p : points) {
        if (!p.IsSelected())
            continue;
        p.x = ClampToCoordinate(int64_t(p.x) + dx);
        p.y = ClampToCoordinate(int64_t(p.y) + dy);
    }
}

} // namespace

void KvSelectionEditor::MoveSelectedPoints(int32_t dx, int32_t dy)
{
    MoveSelected(m_view.m_charData.m_arrPoints, dx, dy);
}

// Moves the separate drag points, going by their own selected flags; the character stays as it is.
void KvSelectionEditor::MoveSelectedDragPoints(int32_t dx, int32_t dy)
{
    MoveSelected(m_view.m_arrDragPoints, dx, dy);
}

void KvSelectionEditor::RotateSelectedPoints(double degrees)
{
    const double a = Radians(degrees);
    const double c = std::cos(a), s = std::sin(a);
    const int64_t cx = m_view.m_nTransformCenterX, cy = m_view.m_nTransformCenterY;
    for (CGlyphPoint& p : m_view.m_charData.m_arrPoints) {
        if (!p.IsSelected())
            continue;
        // Both distances are taken before p.x is written, as the new y needs the old x as well.
        // About (0, 0), 90 degrees takes (100, 0) to (0, 100).
        const double dx = double(p.x - cx), dy = double(p.y - cy);
        p.x = ClampToCoordinate(cx + int64_t(kvnum::Round(dx * c - dy * s)));
        p.y = ClampToCoordinate(cy + int64_t(kvnum::Round(dx * s + dy * c)));
    }
}

// A positive angle moves points above the centre to the left and those below to the right: at 45
// degrees a point 100 above goes 100 left. Points level with the centre stay.
void KvSelectionEditor::SkewSelectionHorizontal(double degrees)
{
    const double t = std::tan(Radians(degrees));
    const int64_t cy = m_view.m_nTransformCenterY;
    for (CGlyphPoint& p : m_view.m_charData.m_arrPoints) {
        if (!p.IsSelected() || p.y == cy)
            continue;
        p.x = ClampToCoordinate(int64_t(p.x) - kvnum::Round(double(p.y - cy) * t));
    }
}

// Here a positive angle raises the points right of the centre and lowers those to its left.
void KvSelectionEditor::SkewSelectionVertical(double degrees)
{
    const double t = std::tan(Radians(degrees));
    const int64_t cx = m_view.m_nTransformCenterX;
    for (CGlyphPoint& p : m_view.m_charData.m_arrPoints) {
        if (!p.IsSelected() || p.x == cx)
            continue;
        p.y = ClampToCoordinate(int64_t(p.y) + kvnum::Round(double(p.x - cx) * t));
    }
}

void KvSelectionEditor::ScaleSelectedPoints(int32_t cx, int32_t cy, int32_t numX, int32_t denX, int32_t numY,
                                            int32_t denY)
{
    // A zero denominator leaves points and centre alone.
    if (denX == 0 || denY == 0)
        return;
    // With c = 100 and a ratio of 3/2, 150 becomes 175. A negative ratio mirrors about c.
    auto scale = [](double v, double c, double num, double den) { return (v - c) * num / den + c; };
    for (CGlyphPoint& p : m_view.m_charData.m_arrPoints) {
        if (!p.IsSelected())
            continue;
        p.x = ClampToCoordinate(scale(p.x, cx, numX, denX));
        p.y = ClampToCoordinate(scale(p.y, cy, numY, denY));
    }
    // The centre is scaled about the same fixed point, so it keeps its place relative to the
    // selection.
    m_view.m_nTransformCenterX = ClampToInt32(scale(m_view.m_nTransformCenterX, cx, numX, denX));
    m_view.m_nTransformCenterY = ClampToInt32(scale(m_view.m_nTransformCenterY, cy, numY, denY));
}

double KvSelectionEditor::DragAngle(int startX, int startY, int mouseX, int mouseY) const
{
    // atan2(0, 0) is 0, as a pointer on the centre needs.
    const double cx = m_view.m_nTransformCenterX, cy = m_view.m_nTransformCenterY;
    // The difference is not brought back into one turn: from 170 to -170 degrees it is -340 and
    // not 20. Its users take just the sine and cosine, which are the same for both.
    return std::atan2(mouseY - cy, mouseX - cx) - std::atan2(startY - cy, startX - cx);
}

void KvSelectionEditor::RotateSelectionByDrag(const CCharData& copy, int startX, int startY, int mouseX, int mouseY)
{
    auto& points = m_view.m_charData.m_arrPoints;
    // Points are matched by index, flags from the live array and coordinates from the copy, so a
    // copy of another length cannot be used.
    if (copy.m_arrPoints.size() != points.size())
        return;
    const double a = DragAngle(startX, startY, mouseX, mouseY);
    const double c = std::cos(a), s = std::sin(a);
    const int64_t cx = m_view.m_nTransformCenterX, cy = m_view.m_nTransformCenterY;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!points[i].IsSelected())
            continue;
        // Starting from the copy at each pointer move keeps rounding from adding up over the drag.
        const double dx = double(copy.m_arrPoints[i].x - cx), dy = double(copy.m_arrPoints[i].y - cy);
        points[i].x = ClampToCoordinate(cx + int64_t(kvnum::Round(dx * c - dy * s)));
        points[i].y = ClampToCoordinate(cy + int64_t(kvnum::Round(dx * s + dy * c)));
    }
}

void KvSelectionEditor::SkewHorizontalByDrag(const CCharData& copy, int startX, int /*startY*/, int mouseX, int mouseY)
{
    auto& points = m_view.m_charData.m_arrPoints;
    if (copy.m_arrPoints.size() != points.size())
        return;
    const int64_t cy = m_view.m_nTransformCenterY;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!points[i].IsSelected())
            continue;
        const CGlyphPoint& p0 = copy.m_arrPoints[i];
        // With the pointer level with the centre the division below has no value, so the point
        // goes back to its x before the drag.
        if (mouseY == cy) {
            points[i].x = p0.x;
            continue;
        }
        // A point level with the pointer moves as far as the pointer did, others in proportion to
        // their height: with the centre at 0, the pointer at 200 and a drag of 50, a point at 100
        // shifts by 25.
        const double shift = double(p0.y - cy) * double(int64_t(mouseX) - startX) / double(mouseY - cy);
        points[i].x = ClampToCoordinate(int64_t(p0.x) + kvnum::Round(shift));
    }
}

// The same with the axes exchanged: y is recomputed from the distance to the centre in x, and x is
// left alone.
void KvSelectionEditor::SkewVerticalByDrag(const CCharData& copy, int /*startX*/, int startY, int mouseX, int mouseY)
{
    auto& points = m_view.m_charData.m_arrPoints;
    if (copy.m_arrPoints.size() != points.size())
        return;
    const int64_t cx = m_view.m_nTransformCenterX;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!points[i].IsSelected())
            continue;
        const CGlyphPoint& p0 = copy.m_arrPoints[i];
        if (mouseX == cx) {
            points[i].y = p0.y;
            continue;
        }
        const double shift = double(p0.x - cx) * double(int64_t(mouseY) - startY) / double(mouseX - cx);
        points[i].y = ClampToCoordinate(int64_t(p0.y) + kvnum::Round(shift));
    }
}

// The rotation of RotateSelectionByDrag for one loose point, limited to 32 bits and not to the 16
// of a glyph coordinate.
QPoint KvSelectionEditor::RotatePointByDrag(int startX, int startY, int mouseX, int mouseY, int x, int y) const
{
    const double a = DragAngle(startX, startY, mouseX, mouseY);
    const double c = std::cos(a), s = std::sin(a);
    const double cx = m_view.m_nTransformCenterX, cy = m_view.m_nTransformCenterY;
    const double dx = x - cx, dy = y - cy;
    return {ClampToInt32(cx + kvnum::Round(dx * c - dy * s)), ClampToInt32(cy + kvnum::Round(dx * s + dy * c))};
}

QPoint KvSelectionEditor::SkewPointHorizontalByDrag(int startX, int /*startY*/, int mouseX, int mouseY, int x,
                                                    int y) const
{
    const int64_t cy = m_view.m_nTransformCenterY;
    // Same guard as in SkewHorizontalByDrag; the given point is the undragged one and comes back
    // as it is.
    if (mouseY == cy)
        return {x, y};
    return {ClampToInt32(x + double(kvnum::Round(double(y - cy) * double(int64_t(mouseX) - startX) / double(mouseY - cy)))),
            y};
}

QPoint KvSelectionEditor::SkewPointVerticalByDrag(int /*startX*/, int startY, int mouseX, int mouseY, int x,
                                                  int y) const
{
    const int64_t cx = m_view.m_nTransformCenterX;
    if (mouseX == cx)
        return {x, y};
    return {x, ClampToInt32(y + double(x - cx) * double(int64_t(mouseY) - startY) / double(mouseX - cx))};
}

void PushUndoSnapshot(CViewData& view, const CCharData& character)
{
    // Copy first: the character may be one of the entries about to be dropped.
    CCharData snapshot = character;
    // Keeps the entries up to the current position and drops those after it: with 5 entries and
    // position 2, 3 stay and the snapshot becomes entry 3. A negative position drops all, and the
    // min stops resize from growing the list.
    const size_t keep = view.m_nUndoPos < 0 ? 0 : std::min(view.m_arrUndo.size(), size_t(view.m_nUndoPos) + 1);
    view.m_arrUndo.resize(keep);
    view.m_arrUndo.push_back(std::move(snapshot));
    view.m_nUndoPos = int32_t(view.m_arrUndo.size() - 1);
}
