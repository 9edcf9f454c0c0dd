#pragma once
// Metafile import: an enhanced metafile (EMF), a Windows 16-bit metafile (WMF) or a
// placeable WMF becomes glyph contours scaled to the font's vertical metrics.
//
// There is no metafile playback here: the program's own record reader walks the
// file. An EMF's records are read as they are; a WMF's drawing records are taken as
// the enhanced records they convert to (MOVETO, LINETO, RECTANGLE, ELLIPSE, POLYGON,
// POLYLINE, POLYPOLYGON), in the WMF's logical units. The records that become
// points are the lines, rectangles, ellipses, polygons, polylines and Bézier curves
// (16-bit and 32-bit forms alike: drawing programs write either) and the path
// brackets; every other record is passed over. Sizes and counts are
// checked against the bytes: a record that claims more than it holds makes the file
// refused.

#include "geometry/glyphpoint.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CKanvelDoc;

// EMF record types read.
inline constexpr uint32_t kEmrHeader = 1;
inline constexpr uint32_t kEmrPolyBezier = 2;
inline constexpr uint32_t kEmrPolygon = 3;
inline constexpr uint32_t kEmrPolyline = 4;
inline constexpr uint32_t kEmrPolyBezierTo = 5;
inline constexpr uint32_t kEmrPolylineTo = 6;
inline constexpr uint32_t kEmrPolyPolyline = 7;
inline constexpr uint32_t kEmrPolyPolygon = 8;
inline constexpr uint32_t kEmrEof = 14;
inline constexpr uint32_t kEmrMoveToEx = 27;
inline constexpr uint32_t kEmrEllipse = 42;
inline constexpr uint32_t kEmrRectangle = 43;
inline constexpr uint32_t kEmrLineTo = 54;
inline constexpr uint32_t kEmrBeginPath = 59;
inline constexpr uint32_t kEmrEndPath = 60;
inline constexpr uint32_t kEmrPolyBezier16 = 85;
inline constexpr uint32_t kEmrPolygon16 = 86;
inline constexpr uint32_t kEmrPolyline16 = 87;
inline constexpr uint32_t kEmrPolyBezierTo16 = 88;
inline constexpr uint32_t kEmrPolylineTo16 = 89;
inline constexpr uint32_t kEmrPolyPolyline16 = 90;
inline constexpr uint32_t kEmrPolyPolygon16 = 91;

// One drawing record as the player sees it: its type (a 32-bit form is given the
// type of its 16-bit twin), its points (logical units, y
// down) and, for the poly-poly records, the point count of each part.
struct MetaRecord {
    uint32_t type = 0;
    std::vector<int32_t> xy;        // x0 y0 x1 y1 ...
    std::vector<uint32_t> counts;   // poly-poly records only; they add up to the points
};

// The records of a metafile's bytes; nothing when the bytes are no metafile of the
// three kinds, are damaged (a record past the end, a count the record cannot hold)
// or are a placeable WMF with units-per-inch 0.
std::optional<std::vector<MetaRecord>> ReadMetafileRecords(const QByteArray& bytes);

// The record player: appends the points of one record to the work array. start is
// the index of the current contour's start point (0 at the start of a conversion).
struct MetaPoint {
    int32_t x;
    int32_t y;
    uint16_t flags;
};
void EnhMetaRecordToPoints(const MetaRecord& record, std::vector<MetaPoint>& work, size_t& start);

// Why a metafile was refused.
enum class MetafileRefusal {
    None,
    Unreadable,     // the file could not be read
    NotMetafile,    // no metafile of the three kinds, or a damaged one
    NothingDrawn,   // no points, or a drawing of no height
    OutOfRange,     // a scaled point falls outside the 16-bit coordinate range
    Cancelled,      // the progress callback asked to stop
};

// Told how far a conversion has come, 0 to 100; false stops it (Cancelled).
using MetafileProgress = std::function<bool(int percent)>;

// "ファイルの読み込みに失敗しました。" with the cause of the refusal on a line of its own.
QString MetafileRefusalMessage(MetafileRefusal refusal);

// Plays the records and appends the contours, scaled so that the drawing's height
// equals ascent + descent with its bottom on -descent and its left edge on 0. False
// when the records give no points, the drawing has no height, or a scaled point falls
// outside the 16-bit range (nothing appended then; why, when given, tells which).
// progress, when given, is told how far the records and contours have come.
bool EmfToGlyphContours(const std::vector<MetaRecord>& records, int ascent, int descent, int advanceWidth,
                        double tolerance, std::vector<CGlyphPoint>& points, MetafileRefusal* why = nullptr,
                        const MetafileProgress& progress = {});

// The file at path (or its bytes) as contours: false when it is no metafile, is
// damaged, holds nothing drawable or too wide a drawing; the array is then unchanged
// and why, when given, tells the cause.
bool ImportMetafileContours(const QString& path, int ascent, int descent, int advanceWidth, double tolerance,
                            std::vector<CGlyphPoint>& points, MetafileRefusal* why = nullptr,
                            const MetafileProgress& progress = {});
bool ImportMetafileBytes(const QByteArray& bytes, int ascent, int descent, int advanceWidth, double tolerance,
                         std::vector<CGlyphPoint>& points, MetafileRefusal* why = nullptr,
                         const MetafileProgress& progress = {});

// The document's metafile import into the active outline glyph: the contours fixed in
// direction, selected, appended as one undoable step. False, with "ファイルの読み込み
// に失敗しました。" and its cause when showMessages, when the file is refused; silently when no
// outline edit window is active. The glyph is then unchanged.
bool ConvertEnhMetafileToPoints(CKanvelDoc& doc, const QString& path, double tolerance, bool showMessages = false);
// The same, the progress window shown once the conversion has taken progressDelayMs
// (as the SVG import shows it): its Cancel leaves the glyph as it was (false, no
// message).
bool ConvertEnhMetafileToPoints(CKanvelDoc& doc, const QString& path, double tolerance, bool showMessages,
                                int progressDelayMs);
