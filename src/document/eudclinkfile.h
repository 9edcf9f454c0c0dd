#pragma once
// Linking a gaiji file to a typeface, creating the file from the empty gaiji
// template when it does not exist yet.

#include "platform/regularfile.h"

#include <QString>

#include <cstdint>

// What LinkEudcFile did.
enum class KvEudcLinkResult : int {
    Linked = 0,            // the link is stored (or removed, for an empty path)
    MalformedPath = 1,     // the path is not a full path
    NotTrueType = 2,       // what stands there is no file beginning like a TrueType font
    CannotCreate = 3,      // the missing file could not be created from the template
    NoDefaultFile = 4,     // the default gaiji file does not exist (it is never created here)
    WriteFailed = 5,       // the link could not be stored (message 10154 was shown)
};

// Links the file to the face; an empty path removes the face's link. A missing file
// other than the default one is created from the gaiji template of the em size the
// settings give ("GaijiEMSquareIndex"). A regular file that cannot be opened is
// linked unchecked; a folder, a named pipe, a socket, a device or a link to nothing is
// refused as no TrueType file at once, without waiting on it. found, when given,
// receives what stands at the path.
KvEudcLinkResult LinkEudcFile(const QString& face, const QString& path, KvFileType* found = nullptr);

// Creates a new gaiji file at path from the template of that em size: exclusively
// (an existing file is never replaced), writable by its owner, dated now. FALSE when
// there is no such template or the file could not be created or written (nothing is
// then left at path).
bool CreateGaijiFileFromTemplate(const QString& path, uint16_t unitsPerEm);

// Whether a file's first four bytes are the TrueType version 1.0 (00 01 00 00); a
// file that gives fewer than four bytes is not, and neither is anything but a regular
// file (looked at without waiting). found, when given, receives what stands there.
bool FileBeginsAsTrueType(const QString& path, KvFileType* found = nullptr);
