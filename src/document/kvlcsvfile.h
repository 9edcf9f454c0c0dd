#pragma once
// The glyph-point CSV file: a glyph's outline as text, one line per point with its
// kind and coordinates, optionally preceded by the advance width.
//
//   文字幅=1000          (only for a width of 0 or more; optional when reading)
//   "種別","X","Y"       (always written; one such line is skipped when reading)
//   1,100,0              kind 1 contour start, 2 on-curve, 3 off-curve; x; y
//
// Contour ends are not written: a contour ends before the next kind-1 line or at the
// end of the file. The file is written as code page 932 text with CR LF line ends.

#include "geometry/glyphpoint.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

class CKVLCSVFile {
public:
    // The file's bytes for the points; a width below 0 writes no width line.
    static QByteArray FormatGlyphPoints(const std::vector<CGlyphPoint>& points, int advanceWidth);

    // Appends the points that the file's bytes hold to the array (which may already
    // hold an outline: an open last contour is continued unless the file's first
    // point starts a contour). A width line of 0 or more sets advanceWidth. FALSE
    // when the text is empty or has nothing after its header, and when a line after
    // the header is not a point record (up to three whole numbers separated by
    // commas, a missing or empty one counting as 0, empty fields after the third
    // allowed): then badLine, when given, is that line's number counted from 1, and
    // neither the array nor the width changes. Every contour the read leaves has an
    // end flag; contours of one or two points are dropped, as the glyph reader drops
    // them. Coordinates beyond the 16-bit range are clamped to it. The text is
    // UTF-16 or UTF-8 by its byte-order mark, UTF-8 when valid, else code page 932.
    static bool ParseGlyphPoints(QByteArrayView bytes, std::vector<CGlyphPoint>& points, int& advanceWidth,
                                 int* badLine = nullptr);
    // A glyph's points take a few hundred kilobytes at the most: a point file longer
    // than this is refused from its size, before it is read.
    static constexpr uint64_t kMaxGlyphPointsFileBytes = uint64_t(16) << 20;
    // The message for a line that is not a point record.
    static QString BadLineText(const QString& path, int line);
    // The cause said when a point file holds no point (empty, or a header alone).
    static QString NoPointsCause();
    // Tells the user why a point file was refused: the line that is no point record
    // (badLine, from 1), or, for 0, that it holds no point.
    static void ReportRefusal(const QString& path, int badLine);

    // The file forms. Writing replaces the file only once it is complete; a file
    // error is reported (ReportFileWriteError, ReportFileReadError) and gives FALSE,
    // and a failed read leaves the array as it was.
    static bool WriteGlyphPoints(const QString& path, const std::vector<CGlyphPoint>& points, int advanceWidth);
    static bool ReadGlyphPoints(const QString& path, std::vector<CGlyphPoint>& points, int& advanceWidth);
};
