#pragma once
// The rows of the installed-font chooser and of the gaiji link dialog: their texts
// (size in KB with thousands commas, date and time, long face names cut) and their
// ordering by a column, and the typeface a row's sample is drawn in.

#include "platform/fontresources.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

// One row of the font list: the four text columns and what they are read from.
struct KvFontRow {
    QString face;        // column 0
    QString path;        // column 1
    QString sizeText;    // column 2, "1,234 KB"
    QString timeText;    // column 3, "2024/01/31 09:05"
    int64_t sizeKb = 0;  // what column 2 sorts by
    bool collection = false;   // a ".ttc" file
};

// The columns, in order.
enum KvFontColumn : int { kColFace = 0, kColPath = 1, kColSize = 2, kColTime = 3, kColSample = 4 };

// The size in whole KB (bytes ÷ 1024 to the nearest), with a comma every three
// digits and " KB".
[[nodiscard]] QString FontSizeText(int64_t bytes);
[[nodiscard]] int64_t FontSizeKb(int64_t bytes);
// The local time as "%04d/%02d/%02d %02d:%02d".
[[nodiscard]] QString FontTimeText(const QDateTime& time);
// A face longer than 82 characters: its first 80 and "...".
[[nodiscard]] QString CutFaceForList(const QString& face);

// The rows of the installed fonts whose files exist.
[[nodiscard]] std::vector<KvFontRow> BuildFontRows(const std::vector<CInstalledFont>& fonts);

// Sorts rows by a column (0..3), ascending or descending: names, paths and times by
// their text ignoring case (then exactly, so the order does not depend on the input),
// sizes by number; rows that compare equal keep their order.
void SortFontRows(std::vector<KvFontRow>& rows, int column, bool ascending);

// The typeface a row's sample is drawn in: for a collection, the face before its
// first "&", trimmed.
[[nodiscard]] QString SampleFaceOfRow(const QString& face, const QString& path);
// The next name to try when a sample face is not installed: the face cut before its
// last blank, trimmed; empty when it has no blank.
[[nodiscard]] QString SampleFaceFallback(const QString& face);
