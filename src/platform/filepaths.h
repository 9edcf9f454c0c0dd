#pragma once
// Questions about paths (same file, protected folder, existence, size) and the folder
// a file needs. Paths compare case-sensitively after canonicalisation.

#include <QString>

// Whether two paths name one file: compared after resolving links and "." and ".."
// (a path that does not exist yet is compared in its cleaned absolute form). Empty
// paths name no file.
bool IsSameFilePath(const QString& a, const QString& b);
// Whether the file lies in the system's own software or in the program's folder,
// where a font is never saved.
bool IsInProtectedFolder(const QString& path);
// TRUE when the path names an existing file that is not a folder.
bool FileExists(const QString& path);
// TRUE when the path names an existing folder; "/" is TRUE without a look at the disk.
bool DirectoryExists(const QString& path);
// Creates the folder part of a file path with all missing levels. TRUE when the
// folder exists afterwards.
bool CreateFolderOfPath(const QString& filePath);
// The size of a file in bytes, 0 for a folder, -1 when the path cannot be examined.
qint64 GetFileSizeOfPath(const QString& path);
