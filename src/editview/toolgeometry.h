#pragma once
// Small geometric services of the edit view's tools: the eight-direction constraint
// of Shift drags, the editable coordinate range, the zoom history, the cursor
// readout, a character's outline from an installed font, contour inclusion, bending a
// contour line by dragging it, and a glyph drawn into a cell of a table or sheet.

#include "geometry/glyphpoint.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class KvCanvas;
class KvFontFace;
struct KvPen;

// Points placed or moved with the mouse stay within ±20000 font units.
inline constexpr int32_t kEditRangeLimit = 20000;

bool IsWithinEditRange(int32_t x, int32_t y);
bool IsCoordinateInEditRange(int32_t v);
int32_t ClampToEditRange(int64_t v);

// The cursor (x1, y1) constrained to one of eight directions from the anchor (x0, y0):
// horizontal, vertical, or a diagonal taking the larger of the two distances. The
// differences are taken in 32 bits (anchor and cursor may lie more than 32767 units
// apart inside the editable range).
QPoint SnapToEightDirections(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// Drops, from the newest entry back, every zoom the new zoom has passed (zoom ≤
// entry × 1.05); stops at the first entry it has not.
void TrimZoomHistory(std::vector<double>& history, double zoom);

// The two status-bar texts of the pointer position: "X=%d" and "Y=%d".
std::pair<QString, QString> FormatCursorPosition(int32_t x, int32_t y);

// The outline of a character of an installed font in font units: contours as
// stored (quadratic), each starting with flags 0x0101 and ending with 0x0200; a
// closing on-curve point that repeats the first one is dropped from contours of more
// than three points. False (out empty) when the font has no glyph for the character,
// the glyph cannot be read or the outline is cubic.
bool LoadOutlineFromFont(const KvFontFace& face, uint32_t codePoint, uint32_t variationSelector,
                         std::vector<CGlyphPoint>& out);

// Whether contour B (points sB..eB) lies inside contour A (sA..eA): their filled
// areas' intersection equals B's area, which is not empty.
bool IsContourInsideContour(const std::vector<CGlyphPoint>& points, int sA, int eA, int sB, int eB);

// Bends the segment starting at point k so that it follows the pointer: glyph is the
// current outline, reference the copy taken when the drag began (replaced by the
// current outline when a straight line becomes a curve), t the grabbed position along
// the segment, side which end an implied point goes with, start the font-unit
// position where the drag began, mouse the current one. True when the glyph changed.
// The solved control point stays in the editable range; near the segment's ends
// (where the solve would divide by almost zero) nothing changes.
bool DragContourLine(std::vector<CGlyphPoint>& glyph, std::vector<CGlyphPoint>& reference, int k, int side,
                     double t, QPoint start, QPoint mouse);

// Draws the outline into a square cell (left x, top y, size s in logical units of a
// y-down canvas), scaled so that ascent + descent fills the cell. With flipY the glyph
// is turned upright for a y-down target. The pen (or the black pen) strokes it, and
// it is filled black when filled is set; an unfinished last contour is only stroked.
void DrawGlyphOutlineInCell(KvCanvas& canvas, const std::vector<CGlyphPoint>& points, int a, int d, int x, int y,
                            int s, bool flipY, bool filled, const KvPen* pen);

// The outline of a rectangle through (l, t), (l, b), (r, b), (r, t) and back.
void DrawRectFrame(KvCanvas& canvas, int l, int t, int r, int b);
