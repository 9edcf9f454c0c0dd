#pragma once
// Text files as the program's reports are written: code page 932, CR LF line ends.

#include "platform/regularfile.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Appends the text at the end of an existing text file, in code page 932 with
// CR LF line ends (what the report's readers expect). Raises FileException (cause,
// errno, path) when the file cannot be opened without creating it, written or closed.
// TRUE otherwise.
bool AppendTextToFile(const QString& path, const QString& text);

// What appending bytes to an existing file came to: err is 0 when every byte was
// written and the file closed, else the errno of the open (opened false), the write
// or the close that failed.
struct KvAppendResult {
    bool opened = false;
    int err = 0;
    KvFileType found = KvFileType::regularFile;   // what stands at the path, when it is no file
};
// Appends the bytes at the end of an existing regular file, which is never created.
KvAppendResult AppendBytesToFile(const QString& path, const QByteArray& bytes);

// Writes all the bytes to an open descriptor, going on after a write that took part
// of them or was interrupted. False, with errno set, when a write fails.
bool WriteAllBytes(int fd, const char* data, qint64 size);
