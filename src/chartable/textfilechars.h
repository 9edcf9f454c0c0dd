#pragma once
// The characters of a character-table text file: UTF-16 with a byte-order mark
// (either order), else Shift-JIS (code page 932). Variation selectors attach to the
// character before them. Plain: no widget, no message; the window shows them.

#include "chartable/chartablelayout.h"

#include <QByteArray>
#include <QString>

#include <vector>

enum class KvTextFileError {
    None,
    Missing,        // "テキストファイル %s は存在しません。"
    CannotOpen,     // the file error of the open
    TooLarge,       // more than the table reads (string 10028, as for memory)
    ReadFailed,     // "テキストファイル %s の読み込みに失敗しました。"
    ParseFailed,    // "テキストの解析に失敗しました。"
};

// A text file holds the characters to look at, never megabytes: larger files are
// refused before they are read.
inline constexpr qint64 kMaxTextFileBytes = 16 * 1024 * 1024;

// The characters of the file's bytes. UTF-16: units after the mark, surrogate pairs
// joined, U+FE00..U+FE0F and U+E0100..U+E01EF becoming the previous character's
// selector (dropped at the start); a lone high surrogate at the end and a last odd
// byte are ignored. Otherwise every UTF-16 unit of the CP932 text is one character;
// text that converts to nothing is ParseFailed.
KvTextFileError DecodeTextFileChars(const QByteArray& bytes, std::vector<CTextCharInfo>& out);

// Reads and decodes the file at path.
KvTextFileError ReadTextFileChars(const QString& path, std::vector<CTextCharInfo>& out);

// The message the window shows for an error (empty for None and CannotOpen, whose
// text comes from the file error).
QString TextFileErrorMessage(KvTextFileError error, const QString& path);
