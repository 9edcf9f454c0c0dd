#pragma once
// The texts and error boxes of failed file operations, shown through CurrentHost().

#include <QString>

class FileException;

// The cause text of a file exception's cause code: 0 "エラーなし", 2 to 14 the named
// causes, 1 and every other code "未定義エラー".
QString FileErrorCauseText(int cause);

// Error boxes for a caught file exception: "ファイル%1の…に失敗しました。\n原因：%2"
// with the exception's file name and its cause text.
void ReportFileOpenError(const FileException& e);
void ReportFileWriteError(const FileException& e);
void ReportFileReadError(const FileException& e);
void ReportFileAccessError(const FileException& e);
// The text of ReportFileReadError, without a box.
QString FormatFileReadErrorText(const FileException& e);
