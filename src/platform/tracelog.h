#pragma once
// The diagnostic trace log.
//
// Lines go to KvAppPaths::LogPath() only while KvAppPaths::LoggingOn(); the file is
// never created here (start-up creates it), so a missing file takes nothing and
// reports nothing.

#include <QString>
#include <QtGlobal>

// Appends "ファイル：<file> 行：<line> " + (function + "() " when given) + message + "\n".
void WriteTraceLog(const char* sourceFile, int line, const QString& message, const char* function = nullptr);
// Appends the printf-formatted text, cut at 511 characters; no line end is added.
void WriteLogFormat(const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
// Debug output kept in the code for its text; does nothing.
inline void DebugTraceStub(const QString& text) { (void)text; }

// A trace line from the calling place.
#define KV_TRACE_LOG(message) WriteTraceLog(__FILE__, __LINE__, (message), __func__)
