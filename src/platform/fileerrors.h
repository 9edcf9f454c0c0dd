#pragma once
// The texts and error boxes of failed file operations, shown through CurrentHost().

#include "platform/regularfile.h"

#include <QString>

#include <cstdint>

class FileException;

// The cause text of a file exception's cause code: 0 "エラーなし", 2 to 14 the named
// causes, 1 and every other code "未定義エラー".
QString FileErrorCauseText(int cause);
// What stands at a path that is no file, said as a refusal's cause ("フォルダです。");
// empty for a regular file, nothing there, or what cannot be told.
QString FileTypeCauseText(KvFileType type);
// The file exception for a path that could not be opened for reading, as errno and
// OpenRegularFile's found tell it: a folder, pipe, socket, device or link to nothing
// is said as what it is.
FileException OpenRefusal(int err, KvFileType found, const QString& fileName);
// The cause of a file refused for its size: "ファイルが大きすぎます（%1 MBまで）。"
QString FileTooLargeCauseText(uint64_t maxBytes);
// The cause a file exception names: its own words when it has them, else its code's text.
QString FileErrorCauseText(const FileException& e);

// Error boxes for a caught file exception: "ファイル%1の…に失敗しました。\n原因：%2"
// with the exception's file name and its cause text.
void ReportFileOpenError(const FileException& e);
void ReportFileWriteError(const FileException& e);
void ReportFileReadError(const FileException& e);
void ReportFileAccessError(const FileException& e);
// The text of ReportFileReadError, without a box.
QString FormatFileReadErrorText(const FileException& e);
