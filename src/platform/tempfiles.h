#pragma once
// Temporary files.
//
// Temporary files live in a private folder of the user (mode 0700, owned by the
// user, never a link), are created exclusively with unpredictable names and start
// empty with mode 0600; nothing is ever copied over a file that already exists.

#include <QString>

// The private folder for temporary files: "kanvel-<uid>" in the system's temporary
// folder when it is (or can be made) a folder of this user that nobody else may
// enter and that is no link, else a fresh folder made for this process. Empty when
// none can be had.
[[nodiscard]] QString PrivateTempFolder();

// Creates a new, empty, unique file "KV…" in the private temporary folder (or, when
// that fails, in the user's documents folder), exclusively and with mode 0600.
// TRUE and its path; FALSE with an empty path when no file could be made. Each step
// writes a trace line.
bool GetTempFilePath(QString& path);
