#pragma once
// The character list file of the batch copy: a text naming the characters to copy,
// in UTF-16 (little- or big-endian, with its byte-order mark) or else in code page
// 932. Characters may also be written as HTML numeric character references
// ("&#x9AD9;", "&#40657;"); a variation selector (U+FE00..U+FE0F,
// U+E0100..U+E01EF) after a character names that character's variant.
//
// Every character of the text counts, line breaks, blanks and commas included: the
// list is what the text holds, sorted by code then selector, each pair once.

#include "document/valuetypes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// The messages of a list that cannot be read.
inline const QString kCopyListParseFailed = QStringLiteral("コピーする文字が記入されているファイルの解析に失敗しました。");
inline const QString kCopyListNoMemory = QStringLiteral("メモリが足りません。");

// The list of a file's bytes. False, with the message in error, when the text
// cannot be decoded (or memory runs out); list is then empty.
bool ParseCopyCharList(const QByteArray& bytes, std::vector<CCharCode>& list, QString& error);

// A list names the characters to copy: every character of Unicode, each written as
// a numeric character reference, takes some eleven megabytes. A longer file is
// refused from its length before it is read.
inline constexpr uint64_t kMaxCopyCharListBytes = uint64_t(16) << 20;

// The list of the file at path; a failure is shown in a message box (a file that
// cannot be read, or one longer than the bound, gets the file-read message) and
// gives false.
bool ParseCopyCharListFile(const QString& path, std::vector<CCharCode>& list);

// The list of a decoded text (the scan above, without the decoding).
std::vector<CCharCode> CopyCharListFromText(const QString& text);
