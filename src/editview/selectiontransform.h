#pragma once
// The selection box, the transform centre and the transforms of the selected points
// of one editing state. Plain: the edit view forwards its members of the same names
// to an editor built on its CViewData.
//
// Every result that is stored in a 16-bit coordinate is clamped to -32768..32767 (one
// policy for every transform: a point pushed past the edge of the coordinate space
// stops there instead of wrapping to the opposite side). The transform centre keeps
// 32 bits. Only x and y of selected points change; flags never do. Nothing here
// pushes undo snapshots, marks anything modified or repaints: the callers do.

#include "document/chardata.h"

#include <QPoint>

#include <array>
#include <cstdint>

// Stores a computed coordinate in a point's 16-bit field (clamped, never wrapped).
int16_t ClampToCoordinate(int64_t value);
int16_t ClampToCoordinate(double value);   // rounded half away from zero first

class KvSelectionEditor {
public:
    explicit KvSelectionEditor(CViewData& view) : m_view(view) {}

    // --- Box and centre ---
    // Box from the selected points; false (box unchanged) when none is selected.
    bool ComputeSelectionBox();
    // Clears the valid flag, computes the box, checks its extent; on success
    // optionally recentres and sets the valid flag.
    bool UpdateSelectionBox(bool recentre);
    // After a gesture that chose the selection: its box and a centre in the box's
    // middle (false, nothing changed, when none is selected), the box shown when it
    // has an extent.
    bool BoxNewSelection();
    bool HasSelectionExtent() const;
    bool HasTwoSelectedPoints() const;
    void ResetTransformCentre();
    // The nine reference points of the box: top-left, top-centre, top-right,
    // left-middle, centre, right-middle, bottom-left, bottom-centre, bottom-right.
    std::array<QPoint, 9> GetSelectionReferencePoints() const;
    void MoveTransformCentre(int32_t dx, int32_t dy);

    // --- Selection state ---
    void ClearPointSelection();
    bool HasSelectedPoints() const;

    // --- Exact transforms ---
    void MoveSelectedPoints(int32_t dx, int32_t dy);
    void MoveSelectedDragPoints(int32_t dx, int32_t dy);   // on the floating copy
    void RotateSelectedPoints(double degrees);
    void SkewSelectionHorizontal(double degrees);
    void SkewSelectionVertical(double degrees);
    // Also scales the transform centre about (cx, cy). A zero denominator changes
    // nothing (there is no such scale).
    void ScaleSelectedPoints(int32_t cx, int32_t cy, int32_t numX, int32_t denX, int32_t numY, int32_t denY);

    // --- Drag variants: recomputed from the copy taken when the drag began ---
    // The copy must have as many points as the current glyph; otherwise nothing moves.
    void RotateSelectionByDrag(const CCharData& copy, int startX, int startY, int mouseX, int mouseY);
    void SkewHorizontalByDrag(const CCharData& copy, int startX, int startY, int mouseX, int mouseY);
    void SkewVerticalByDrag(const CCharData& copy, int startX, int startY, int mouseX, int mouseY);
    QPoint RotatePointByDrag(int startX, int startY, int mouseX, int mouseY, int x, int y) const;
    QPoint SkewPointHorizontalByDrag(int startX, int startY, int mouseX, int mouseY, int x, int y) const;
    QPoint SkewPointVerticalByDrag(int startX, int startY, int mouseX, int mouseY, int x, int y) const;

private:
    double DragAngle(int startX, int startY, int mouseX, int mouseY) const;

    CViewData& m_view;
};

// Records one undo step on an editing state: the redo part after the position is
// dropped, a copy of the character is appended and becomes the position.
void PushUndoSnapshot(CViewData& view, const CCharData& character);
