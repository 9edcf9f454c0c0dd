#pragma once
// The program's string table: every message, caption and status text is looked up
// by its numeric id. The texts live in res/strings.tsv, compiled in as a resource.

#include <QString>

// Ids used in more than one place.
inline constexpr int kIdsProgramName = 128;        // "Kanvel"
inline constexpr int kIdsSaveAsCaption = 61441;    // the save-file dialog of Save As
inline constexpr int kIdsSaveCopyCaption = 61444;  // the save-file dialog of Save Copy As

// The text of an id; an empty string when the table has no such id.
QString KvLoadString(int id);

// The text of an id with %1 and %2 replaced by the arguments, every occurrence, in
// one pass: a "%2" that arg1 brings in stays as it is. An unknown id gives an
// empty string.
QString KvFormatString(int id, const QString& arg1, const QString& arg2 = QString());

// The same insertion on a given text.
QString KvFormatText(const QString& format, const QString& arg1, const QString& arg2 = QString());
