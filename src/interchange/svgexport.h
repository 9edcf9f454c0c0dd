#pragma once
// A glyph's outline as SVG: the path data the SVG outputs share, and the glyph
// written as a stand-alone SVG 1.1 file (File > Export > SVG).
//
// Path data. Each contour runs from a point flagged contour start to the next point
// flagged contour end: "M" at its start, "L" to an on-curve point, "Q" through one
// or more control points (the on-curve midpoint between two control points is
// written, never added to the glyph), and a close. A contour whose start point is
// a control point begins at the on-curve point it implies: its last point when that
// is on-curve, else the midpoint between its last and first points, so the shape
// drawn is the shape the font holds. Points before any contour start belong to no
// contour (the font leaves them out too) and are not written. A coordinate is a
// whole number when it is one, else written with one decimal.

#include "geometry/glyphpoint.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CKanvelDoc;
class CCharData;
class FileException;

struct SvgPathStyle {
    // Font units with y up (false), or y written as ascent - y for SVG's downward y.
    bool flipY = false;
    int32_t ascent = 0;
    // The close of a contour: "z" or "z " (with one blank).
    bool blankAfterClose = false;
    // A contour start with no contour end before the next start (or the end of the
    // points) is left out (true), or written open, without a close (false).
    bool skipOpenContours = true;
};

[[nodiscard]] QByteArray SvgPathData(const std::vector<CGlyphPoint>& points, const SvgPathStyle& style);

// The SVG glyph file's text (ASCII): one black path in a canvas width x height
// pixels, viewBox 0 0 width height, y flipped about the ascent.
[[nodiscard]] QByteArray BuildGlyphSvgText(const std::vector<CGlyphPoint>& points, uint16_t width, uint16_t height,
                                           int32_t ascent);

// Writes the glyph SVG file: width = advanceWidth, height = ascent + descent (both
// as unsigned 16-bit numbers). The file is written aside and renamed over path, so
// a failure leaves whatever was there. With reportErrors a failure is shown
// (string 10016 when the file cannot be made, 10017 when it cannot be written);
// without it failures are silent. True when the file was written.
bool ExportGlyphSvg(const QString& path, const std::vector<CGlyphPoint>& points, uint16_t advanceWidth,
                    int32_t ascent, int32_t descent, bool reportErrors);

// The same for a character being edited in a document: its current points, the
// hmtx advance of its glyph index and the document's design ascent and descent.
bool ExportGlyphSvg(const CKanvelDoc& doc, const CCharData& character, const QString& path, bool reportErrors);

// Writes bytes as the whole file at path, aside and renamed over it. A file that
// cannot be made is reported as an open failure, a failed write or rename as a
// write failure (when report is set); false then, and path is as it was.
bool WriteFileSafely(const QString& path, const QByteArray& bytes, bool report);
// The same with the caller's reports: failure(e, true) when the file cannot be made,
// failure(e, false) when it cannot be written or renamed.
bool WriteFileSafely(const QString& path, const QByteArray& bytes,
                     const std::function<void(const FileException& e, bool opening)>& failure);
