/*
 * Works on closed contours of one glyph: finds the contour that holds a point index or a position,
 * then selects, deletes, reverses or mirrors it or adds extreme points to it; it also centres the
 * selected points. The plain functions at the top touch nothing but the point array handed to
 * them, and the commands use their results to decide whether anything is to be finished. A changed
 * outline goes through FinishEdit, which marks the character modified and pushes one undo
 * snapshot, while a changed selection goes through FinishContourSelection, which pushes none.
 * KvContourCommands ties the commands to their ids and asks its providers for window and click at
 * each run and update.
 */
#include "commands/contourcommands.h"

#include "document/contourops.h"
#include "document/kanveldoc.h"
#include "document/pointedits.h"
#include "editview/kanvelview.h"
#include "editview/selectionops.h"
#include "editview/selectiontransform.h"
#include "framework/commandids.h"
#include "geometry/contourpath.h"


#include <algorithm>
#include <cmath>

namespace {

// Each closed contour in point order: visit(first, last) for the runs from a point
// with the start flag to the next point with the end flag. The open run at the end
// (a contour being drawn) is not visited.
template <typename Visit>
void ForEachClosedContour(const std::vector<CGlyphPoint>& points, Visit visit)
{
    // The size is read once and the walk goes on from last + 1, so a visitor may change points in
    // place but must not insert or erase any.
    const int n = int(points.size());
    int first = 0;
    while (first < n) {
        const int last = FindContourEnd(points, first);
        if (last < 0)
            return;
        visit(first, last);
        first = last + 1;
    }
}

// Inserting extreme points ends by itself (an inserted point is the new extreme and
// is on-curve); the bound only keeps a damaged outline from looping.
constexpr int kMaxExtremeInsertionsPerSide = 256;

// Returns a pointer to the function that adds one extreme point on the given side. The return
// after the switch covers a value outside the four enumerators.
bool (*InserterOf(KvExtremeSide side))(std::vector<CGlyphPoint>&, int)
{
    switch (side) {
    case KvExtremeSide::Top: return AddTopExtremePoint;
    case KvExtremeSide::Bottom: return AddBottomExtremePoint;
    case KvExtremeSide::Left: return AddLeftExtremePoint;
    case KvExtremeSide::Right: return AddRightExtremePoint;
    }
    return AddTopExtremePoint;
}

}   // namespace

// --- Outline operations ------------------------------------------------------------

std::optional<std::pair<int, int>> ClosedContourAt(const std::vector<CGlyphPoint>& points, int index)
{
    // The sign is tested before the cast, since -1 (no target point) would become a huge size_t.
    // With contours at 0..3 and 4..9 and an open run at 10..12, index 6 gives (4, 9), while index
    // 11 gives nothing because no end flag follows it.
    if (index < 0 || size_t(index) >= points.size())
        return std::nullopt;
    const int last = FindContourEnd(points, index);
    if (last < 0)
        return std::nullopt;
    return std::make_pair(FindContourStart(points, index), last);
}

bool AddContourExtremePoints(std::vector<CGlyphPoint>& points, int index, const std::vector<KvExtremeSide>& sides)
{
    if (index < 0 || size_t(index) >= points.size())
        return false;
    bool added = false;
    for (KvExtremeSide side : sides) {
        const auto insert = InserterOf(side);
        // Each call adds at most one point and returns false once the side needs none. The same
        // index serves for every call and side: a point inserted into the contour lengthens it, so
        // the index still falls inside.
        for (int i = 0; i < kMaxExtremeInsertionsPerSide && insert(points, index); ++i)
            added = true;
    }
    return added;
}

bool DeleteContourAt(std::vector<CGlyphPoint>& points, int index)
{
    const auto contour = ClosedContourAt(points, index);
    if (!contour)
        return false;
    // erase takes a half-open range, hence the + 1: for a contour at 4..7 it removes the four
    // points from 4 up to, not including, 8. Indices of later contours drop by that count, so any
    // kept from before are stale.
    points.erase(points.begin() + contour->first, points.begin() + contour->second + 1);
    return true;
}

bool ReverseContourAt(std::vector<CGlyphPoint>& points, int index)
{
    const auto contour = ClosedContourAt(points, index);
    if (!contour)
        return false;
    ReverseContourRange(points, contour->first, contour->second);
    return true;
}

bool SelectContourAt(std::vector<CGlyphPoint>& points, int index)
{
    const auto contour = ClosedContourAt(points, index);
    if (!contour)
        return false;
    // The flag is or-ed in, which keeps the start and end flags in the same field intact.
    for (int i = contour->first; i <= contour->second; ++i)
        points[size_t(i)].flags |= kPointSelected;
    return true;
}

std::optional<int> ContourUnderPoint(const std::vector<CGlyphPoint>& points, QPoint p)
{
    std::vector<int> candidates;
    ForEachClosedContour(points, [&](int first, int last) {
        if (ContourContainsCell(points, first, last, p.x(), p.y()))
            candidates.push_back(first);
    });
    if (candidates.empty())
        return std::nullopt;
    // Each candidate's mean distance is taken at every contour end from its start to
    // the end of the glyph, so the points of the contours after it count too: a
    // candidate followed by contours close to the click can win over a nearer one.
    double best = 32767;
    // The first candidate stands if no mean falls below the starting 32767. The comparison below
    // is strict, so on a tie the earlier candidate wins as well.
    int choice = candidates.front();
    for (int start : candidates) {
        double sum = 0;
        int walked = 0;
        for (size_t i = size_t(start); i < points.size(); ++i) {
            sum += std::hypot(double(points[i].x) - p.x(), double(points[i].y) - p.y());
            ++walked;
            // The sum is not reset at a contour end. Take four-point contours A, B and C with mean
            // distances 10, 2 and 7, where only A and C hold the click: A scores 10, then (40 + 8)
            // / 8 = 6, and so beats C with 7. Points of an open run at the end are added too, but
            // no end flag follows them, so they never produce a mean.
            if (points[i].IsContourEnd()) {
                const double mean = sum / walked;
                if (mean < best) {
                    best = mean;
                    choice = start;
                }
            }
        }
    }
    return choice;
}

bool IsInsideClosedContour(const std::vector<CGlyphPoint>& points, QPoint p)
{
    bool inside = false;
    ForEachClosedContour(points, [&](int first, int last) {
        // The walk cannot be stopped from the visitor, so once a contour has matched, the flag
        // skips the costlier area test for the rest.
        if (!inside && ContourContainsCell(points, first, last, p.x(), p.y()))
            inside = true;
    });
    return inside;
}

bool SelectOnlyContour(std::vector<CGlyphPoint>& points, int start)
{
    const auto contour = ClosedContourAt(points, start);
    // An index in the middle of a contour is refused too. The test comes before SelectNone, so a
    // refused call leaves the old selection as it was.
    if (!contour || contour->first != start)
        return false;
    KvSelectionOps::SelectNone(points);
    for (int i = contour->first; i <= contour->second; ++i)
        points[size_t(i)].flags |= kPointSelected;
    return true;
}

bool MirrorFullySelectedContours(std::vector<CGlyphPoint>& points, QPoint centre, bool leftRight)
{
    bool mirrored = false;
    ForEachClosedContour(points, [&](int first, int last) {
        // The return leaves only the visitor: a partly selected contour is skipped and the walk
        // goes on with the next one.
        if (!std::ranges::all_of(points.begin() + first, points.begin() + last + 1, &CGlyphPoint::IsSelected))
            return;
        // A coordinate c about the centre m becomes 2m - c: with the centre at 100, 130 goes to
        // 70. The 64-bit product keeps the doubling from overflowing; with the centre at 20000,
        // -1000 would land on 41000 and is clamped to 32767.
        for (int i = first; i <= last; ++i) {
            CGlyphPoint& q = points[size_t(i)];
            if (leftRight)
                q.x = ClampToCoordinate(2 * int64_t(centre.x()) - q.x);
            else
                q.y = ClampToCoordinate(2 * int64_t(centre.y()) - q.y);
        }
        // A mirror image turns the other way round: reversed, the contour keeps its
        // sense (outer clockwise, holes counter-clockwise) and its start point.
        ReverseContourRange(points, first, last);
        mirrored = true;
    });
    return mirrored;
}

std::optional<QPoint> CenteringOffset(const std::vector<CGlyphPoint>& points, int advanceWidth, int top, int bottom)
{
    // The limits start inverted, so the first selected point sets all four. Every selected point
    // counts, whether on or off the curve, so the box may be larger than the drawn shape.
    int minX = INT16_MAX, maxX = INT16_MIN, minY = INT16_MAX, maxY = INT16_MIN;
    bool any = false;
    for (const CGlyphPoint& p : points) {
        if (!p.IsSelected())
            continue;
        any = true;
        minX = std::min<int>(minX, p.x);
        maxX = std::max<int>(maxX, p.x);
        minY = std::min<int>(minY, p.y);
        maxY = std::max<int>(maxY, p.y);
    }
    if (!any)
        return std::nullopt;
    // Integer division truncates toward zero: a box from -3 to 0 has the centre -1.
    const int boxX = (minX + maxX) / 2;
    const int boxY = (minY + maxY) / 2;
    // An advance of 1000 gives the target 500; a selection spanning 100 to 500 has its centre at
    // 300 and so moves by 200. With top 880 and bottom 120 the vertical target is (880 - 120) / 2
    // = 380.
    const int targetX = int(unsigned(advanceWidth) >> 1);
    const int targetY = (top - bottom) / 2;
    return QPoint(targetX - boxX, targetY - boxY);
}

void MoveSelectedPointsBy(std::vector<CGlyphPoint>& points, QPoint offset, bool horizontally, bool vertically)
{
    for (CGlyphPoint& p : points) {
        if (!p.IsSelected())
            continue;
        // Each point is clamped on its own, and an axis not asked for keeps its values exactly.
        if (horizontally)
            p.x = ClampToCoordinate(int64_t(p.x) + offset.x());
        if (vertically)
            p.y = ClampToCoordinate(int64_t(p.y) + offset.y());
    }
}

// --- Commands ------------------------------------------------------------------------------

namespace {

// The end of a command that changed the selection only: the box and the centre
// follow it, the table shows it, and the rotate tool comes when the option says so.
void FinishContourSelection(KvActiveEdit& edit)
{
    // The box is updated first because OnToolRotateSlant reads it and does nothing when it is
    // invalid or has no width or height.
    KvSelectionEditor(edit.ViewData()).UpdateSelectionBox(true);
    edit.Repaint();
    edit.RefreshGrid(true);
    if (edit.Doc().m_prefs.bAutoOnRetouchRotate)
        OnToolRotateSlant(edit);
}

}   // namespace

void OnContourSelect(KvActiveEdit& edit, const KvContourClick& click)
{
    // A click without a target point carries -1, for which no contour is found, so nothing is
    // refreshed.
    if (SelectContourAt(edit.Char().m_arrPoints, click.targetPoint))
        FinishContourSelection(edit);
}

void OnContourDelete(KvActiveEdit& edit, const KvContourClick& click)
{
    // The table edit is committed while the point indices still stand; the delete shifts those of
    // all later points.
    edit.CommitGridEdit();
    if (DeleteContourAt(edit.Char().m_arrPoints, click.targetPoint))
        FinishEdit(edit);
}

void OnContourReverse(KvActiveEdit& edit, const KvContourClick& click)
{
    edit.CommitGridEdit();
    if (ReverseContourAt(edit.Char().m_arrPoints, click.targetPoint))
        FinishEdit(edit);
}

void OnContourAddExtremes(KvActiveEdit& edit, const KvContourClick& click, const std::vector<KvExtremeSide>& sides)
{
    edit.CommitGridEdit();
    // FinishEdit runs once after all the sides, so adding the extremes of four sides is undone in
    // a single step.
    if (AddContourExtremePoints(edit.Char().m_arrPoints, click.targetPoint, sides))
        FinishEdit(edit);
}

void OnSelectContourAtClick(KvActiveEdit& edit, const KvContourClick& click)
{
    std::vector<CGlyphPoint>& points = edit.Char().m_arrPoints;
    // The contour is chosen by the position of the click, not by targetPoint, so the click need
    // not be on a point.
    const std::optional<int> start = ContourUnderPoint(points, click.clickFont);
    if (!start || !SelectOnlyContour(points, *start))
        return;
    FinishContourSelection(edit);
}

void OnMirror(KvActiveEdit& edit, bool leftRight)
{
    CViewData& view = edit.ViewData();
    std::vector<CGlyphPoint>& points = view.m_charData.m_arrPoints;
    if (points.empty())
        return;
    edit.CommitGridEdit();
    const QPoint centre(view.m_nTransformCenterX, view.m_nTransformCenterY);
    if (MirrorFullySelectedContours(points, centre, leftRight))
        FinishEdit(edit);
    // Runs even when no contour was mirrored, so the box also matches the points after the commit
    // above.
    KvSelectionEditor(view).ComputeSelectionBox();
}

void CenterSelection(KvActiveEdit& edit, bool horizontally, bool vertically)
{
    CCharData& c = edit.Char();
    if (c.m_arrPoints.empty())
        return;
    const CKanvelDoc& doc = edit.Doc();
    const int advance = doc.GetAdvanceWidth(c.m_nGlyphIndex);
    // A character whose vertical metrics cannot be edited is centred on the font's.
    const int top = c.m_bVertMetricsLock ? doc.m_nAscent : c.m_nVertTop;
    const int bottom = c.m_bVertMetricsLock ? doc.m_nDescent : c.m_nVertBottom;
    const std::optional<QPoint> offset = CenteringOffset(c.m_arrPoints, advance, top, bottom);
    // isNull holds only when both parts are zero: an offset of (0, 40) passes even for a purely
    // horizontal centring.
    if (!offset || offset->isNull())
        return;
    edit.CommitGridEdit();
    MoveSelectedPointsBy(c.m_arrPoints, *offset, horizontally, vertically);
    FinishEdit(edit);
    KvSelectionEditor(edit.ViewData()).UpdateSelectionBox(true);
}

bool CanReverseContourAtClick(KvActiveEdit& edit, const KvContourClick& click)
{
    return ClosedContourAt(edit.Char().m_arrPoints, click.targetPoint).has_value();
}

bool CanSelectContourAtClick(KvActiveEdit& edit, const KvContourClick& click)
{
    // Not offered while a floating piece is being held in the drag points.
    return edit.ViewData().m_arrDragPoints.empty() && IsInsideClosedContour(edit.Char().m_arrPoints, click.clickFont);
}

bool CanMirror(KvActiveEdit& edit)
{
    return edit.ViewData().m_bSelBoxValid && HasFullySelectedContour(edit.Char().m_arrPoints);
}

bool CanCenter(KvActiveEdit& edit)
{
    // A single selected point is enough here, whereas mirroring needs a wholly selected contour.
    return KvSelectionOps::HasSelectedPoints(edit.Char().m_arrPoints);
}

// --- Binding ------------------------------------------------------------------------------

KvContourCommands::KvContourCommands(EditProvider edit, ClickProvider click)
    : m_edit(std::move(edit)), m_click(std::move(click))
{
    using namespace kvcmd;
    using Side = KvExtremeSide;
    // The inner lambda holds its own copy of the list, since the bound command runs long after
    // this constructor has returned.
    const auto extremes = [](std::vector<Side> sides) {
        return [sides](KvActiveEdit& e, const KvContourClick& c) { OnContourAddExtremes(e, c, sides); };
    };
    // Adapts a function of the window alone to the two-parameter form that Bind takes. It passes
    // the result on, so the same wrapper serves commands returning nothing and conditions
    // returning bool.
    const auto withoutClick = [](auto command) {
        return [command](KvActiveEdit& e, const KvContourClick&) { return command(e); };
    };
    // A null condition makes the command available whenever there is an edit window; the command
    // itself then does nothing if the click has no closed contour.
    Bind(kContourSelect, OnContourSelect, nullptr);
    Bind(kContourDelete, OnContourDelete, nullptr);
    Bind(kContourReverse, OnContourReverse, CanReverseContourAtClick);
    Bind(kContourExtremeTop, extremes({Side::Top}), nullptr);
    Bind(kContourExtremeBottom, extremes({Side::Bottom}), nullptr);
    Bind(kContourExtremeLeft, extremes({Side::Left}), nullptr);
    Bind(kContourExtremeRight, extremes({Side::Right}), nullptr);
    Bind(kContourExtremeAll, extremes({Side::Top, Side::Bottom, Side::Left, Side::Right}), nullptr);
    Bind(kSelectContourAtClick, OnSelectContourAtClick, CanSelectContourAtClick);
    Bind(kMirrorLeftRight, withoutClick([](KvActiveEdit& e) { OnMirror(e, true); }),
         withoutClick([](KvActiveEdit& e) { return CanMirror(e); }));
    Bind(kMirrorTopBottom, withoutClick([](KvActiveEdit& e) { OnMirror(e, false); }),
         withoutClick([](KvActiveEdit& e) { return CanMirror(e); }));
    Bind(kCenterHorizontally, withoutClick([](KvActiveEdit& e) { CenterSelection(e, true, false); }),
         withoutClick([](KvActiveEdit& e) { return CanCenter(e); }));
    Bind(kCenterVertically, withoutClick([](KvActiveEdit& e) { CenterSelection(e, false, true); }),
         withoutClick([](KvActiveEdit& e) { return CanCenter(e); }));
}

// The stored lambdas capture this, so the object must stay at its address while they can be
// called. Running a command does not consult the enabled condition, which is why the commands
// check their own preconditions.
void KvContourCommands::Bind(int id, Command command, Enabled enabled)
{
    On(
        id,
        [this, command] {
            // The unique_ptr lives until the end of the if statement, which keeps the edit window
            // object valid for the whole command.
            if (std::unique_ptr<KvActiveEdit> edit = m_edit ? m_edit() : nullptr)
                command(*edit, m_click ? m_click() : KvContourClick{});
        },
        [this, enabled](KvCmdUI& ui) {
            std::unique_ptr<KvActiveEdit> edit = m_edit ? m_edit() : nullptr;
            ui.Enable(edit && (!enabled || enabled(*edit, m_click ? m_click() : KvContourClick{})));
        });
}

std::unique_ptr<KvCommandTarget> MakeContourCommands(CKanvelDoc& doc)
{
    // Both providers keep this pointer, so the document must outlive the returned command group.
    CKanvelDoc* document = &doc;
    return std::make_unique<KvContourCommands>(
        [document] { return ActiveEditOf(*document); },
        [document] {
            const CKanvelView* view = ActiveEditView(*document);
            return view ? KvContourClick{view->TargetPointIndex(), view->PopupClickFontPoint()} : KvContourClick{};
        });
}
