#pragma once
// Text files as the program's reports are written: code page 932, CR LF line ends.

#include <QString>

// Appends the text at the end of an existing text file, in code page 932 with
// CR LF line ends (what the report's readers expect). Raises FileException (cause,
// errno, path) when the file cannot be opened without creating it, or written.
// TRUE otherwise.
bool AppendTextToFile(const QString& path, const QString& text);
