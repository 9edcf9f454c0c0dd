#pragma once
// The outline block of the glyph clipboard ("KanvelFormat"), as this program writes
// it: little-endian 16-bit fields, the font's ascent, descent and unitsPerEm, four
// zero bytes, the number of points n, then n records of x, y and the point's flags,
// contour by contour. Readers and the paste are in editview/outlinedrag.h; the
// writer lives here so that every window that copies an outline can write it.

#include "geometry/glyphpoint.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

inline const QString kOutlineMimeFormat = QStringLiteral("KanvelFormat");
inline constexpr int kOutlineHeaderBytes = 12;
inline constexpr int kOutlineRecordBytes = 6;

// The block of the fully selected contours of points, in contour order; n is 0 when no
// contour is fully selected.
QByteArray EncodeOutlineBlock(int16_t ascent, int16_t descent, uint16_t unitsPerEm,
                              const std::vector<CGlyphPoint>& points);
