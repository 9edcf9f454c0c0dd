#pragma once
// The document's commands on whole contours of the active edit window: the contour
// popup menu (select, delete, reverse and add extreme points to the contour that
// was right-clicked), selecting the contour under the click, mirroring the wholly
// selected contours about the transform centre, and centring the selection on the
// advance width or the vertical metrics.
//
// The outline operations are plain functions on a point array. Each keeps the
// contours well-formed (a start flag on the first point, an end flag on the last)
// and leaves a contour still being drawn (the open run at the end of the array)
// alone. Coordinates are computed wider than 16 bits and clamped into the signed
// 16-bit range, so a mirror or a centring near the edge of the coordinate space
// stops points at the edge instead of throwing them to the opposite side.

#include "commands/doccommands.h"

#include <QPoint>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CKanvelDoc;

// --- Outline operations ------------------------------------------------------------

// The first and last index of the closed contour holding index; nothing for an index
// outside the array or in the open contour at the end.
std::optional<std::pair<int, int>> ClosedContourAt(const std::vector<CGlyphPoint>& points, int index);

// The sides of a contour at whose extremes on-curve points are added.
enum class KvExtremeSide { Top, Bottom, Left, Right };
// For each side in turn: adds the on-curve point at the contour's extreme on that
// side, again and again until none is added. True when any point was added.
bool AddContourExtremePoints(std::vector<CGlyphPoint>& points, int index, const std::vector<KvExtremeSide>& sides);
// Removes the closed contour holding index. False (nothing changed) when there is none.
bool DeleteContourAt(std::vector<CGlyphPoint>& points, int index);
// Reverses the closed contour holding index. False when there is none.
bool ReverseContourAt(std::vector<CGlyphPoint>& points, int index);
// Selects every point of the closed contour holding index (other points keep their
// selection). False when there is none.
bool SelectContourAt(std::vector<CGlyphPoint>& points, int index);

// The start index of the contour a click at p (font units) chooses: among the closed
// contours whose filled area (non-zero winding) holds p, the one whose mean distance
// to p is least, the mean of each candidate being taken over the points from its
// start to every contour end up to the end of the glyph. Nothing when p lies in no
// closed contour.
std::optional<int> ContourUnderPoint(const std::vector<CGlyphPoint>& points, QPoint p);
// Whether p lies in the filled area of any closed contour.
bool IsInsideClosedContour(const std::vector<CGlyphPoint>& points, QPoint p);
// Makes the selection exactly the contour that starts at start. False when start is
// not the start of a closed contour.
bool SelectOnlyContour(std::vector<CGlyphPoint>& points, int start);

// Mirrors every closed contour whose points are all selected about the vertical line
// x = centre.x (leftRight) or the horizontal line y = centre.y, and reverses it so
// that it keeps its sense of turning. True when any contour was mirrored.
bool MirrorFullySelectedContours(std::vector<CGlyphPoint>& points, QPoint centre, bool leftRight);

// How far the selected points move to be centred: horizontally on half the advance
// width, vertically on the middle between top and -bottom (both positive font units).
// The box centre of the selected points is halved with truncation toward zero.
// Nothing when no point is selected.
std::optional<QPoint> CenteringOffset(const std::vector<CGlyphPoint>& points, int advanceWidth, int top, int bottom);
// Moves the selected points by the offset on the axes asked for (clamped).
void MoveSelectedPointsBy(std::vector<CGlyphPoint>& points, QPoint offset, bool horizontally, bool vertically);

// --- Commands on an edit window ---------------------------------------------------------

// The right click a contour popup command acts on: the point stored for it (-1: none)
// and its position in font units.
struct KvContourClick {
    int targetPoint = -1;
    QPoint clickFont;
};

void OnContourSelect(KvActiveEdit& edit, const KvContourClick& click);
void OnContourDelete(KvActiveEdit& edit, const KvContourClick& click);
void OnContourReverse(KvActiveEdit& edit, const KvContourClick& click);
void OnContourAddExtremes(KvActiveEdit& edit, const KvContourClick& click, const std::vector<KvExtremeSide>& sides);
void OnSelectContourAtClick(KvActiveEdit& edit, const KvContourClick& click);
void OnMirror(KvActiveEdit& edit, bool leftRight);
// Moves the selected points to the middle of the advance width (horizontally) and of
// the vertical metrics (vertically); one undo step, also when nothing moves on the
// axes asked for as long as the selection is off centre on either.
void CenterSelection(KvActiveEdit& edit, bool horizontally, bool vertically);

bool CanReverseContourAtClick(KvActiveEdit& edit, const KvContourClick& click);
bool CanSelectContourAtClick(KvActiveEdit& edit, const KvContourClick& click);
bool CanMirror(KvActiveEdit& edit);
bool CanCenter(KvActiveEdit& edit);

// The commands bound to their ids, on the edit window and right click the providers
// name when asked (no edit window: every command with an update handler disabled).
class KvContourCommands final : public KvCommandMap {
public:
    using EditProvider = KvDocEditCommands::EditProvider;
    using ClickProvider = std::function<KvContourClick()>;
    KvContourCommands(EditProvider edit, ClickProvider click);

private:
    using Command = std::function<void(KvActiveEdit&, const KvContourClick&)>;
    using Enabled = std::function<bool(KvActiveEdit&, const KvContourClick&)>;
    void Bind(int id, Command command, Enabled enabled);

    EditProvider m_edit;
    ClickProvider m_click;
};

// The group on the document's active edit window and its view's last popup click.
std::unique_ptr<KvCommandTarget> MakeContourCommands(CKanvelDoc& doc);
