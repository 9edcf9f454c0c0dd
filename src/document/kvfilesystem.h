#pragma once
// Files and folders, the settings tree, further instances of the program, the
// error boxes of failed file operations and the diagnostic trace log.
//
// Folder walks never follow a symbolic link: a link met inside a tree is copied or
// removed as a link, never entered, so a link to a folder elsewhere cannot make a
// copy read, or a delete remove, anything outside the tree. Paths compare
// case-sensitively after canonicalisation.
//
// Nothing here keeps state of its own; the log switch and path come from
// KvAppPaths, the messages go through CurrentHost().

#include "platform/apppaths.h"   // GetSpecialFolderPath and the folder ids

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class FileException;

// ---------------------------------------------------------------------------
// Files and folders

// Copies the files and subfolders of `source` into `destination`, creating it with
// all missing levels. Entries whose name begins with '.' are left out. A file
// replaces an existing destination file, except that with `onlyWhenNewer` one whose
// destination copy is strictly newer (last-write time) is kept; a copy keeps its
// source's last-write time. Failures of single files are ignored.
// FALSE, copying nothing, when the source is no folder, when both paths name the
// same folder, or when the destination lies inside the source (the copy would feed
// itself); FALSE also when a folder cannot be created or read.
bool CopyFolderTree(const QString& source, const QString& destination, bool onlyWhenNewer);

// Deletes everything in `folder` (subfolders by recursion, whose result is not
// checked), then the folder itself, and returns whether that last step worked.
// FALSE as soon as a file cannot be deleted. A `folder` that is itself a link is
// removed as a link. An empty path and the root are refused.
bool DeleteFolderTree(const QString& folder);

// Appends folder + "/" + name of every file in `folder` whose name matches the
// wildcard `pattern` ('*', '?'; letter case ignored; "*.*" matches every name),
// sorted by name; with `recurse`, then each subfolder the same way, depth first,
// except "$RECYCLE.BIN" and "System Volume Information" and links to folders.
void FindFilesInFolder(const QString& folder, const QString& pattern, bool recurse, QStringList& files);

// TRUE when the path names an existing file that is not a folder.
// Whether two paths name one file: compared after resolving links and "." and ".."
// (a path that does not exist yet is compared in its cleaned absolute form). Empty
// paths name no file.
bool IsSameFilePath(const QString& a, const QString& b);
// Whether the file lies in the system's own software or in the program's folder,
// where a font is never saved.
bool IsInProtectedFolder(const QString& path);
bool FileExists(const QString& path);
// TRUE when the path names an existing folder; "/" is TRUE without a look at the disk.
bool DirectoryExists(const QString& path);
// Creates the folder part of a file path with all missing levels. TRUE when the
// folder exists afterwards.
bool CreateFolderOfPath(const QString& filePath);
// The size of a file in bytes, 0 for a folder, -1 when the path cannot be examined.
qint64 GetFileSizeOfPath(const QString& path);

// Removes a section of the settings store with all its values and subsections
// ('\' separates subsections; empty: the whole store). TRUE when it is gone, also
// when it did not exist.
bool DeleteRegistryTree(const QString& section);

// ---------------------------------------------------------------------------
// Folder dialog

inline constexpr int kBrowseFolderChosen = 1;
inline constexpr int kBrowseFolderCancelled = 2;
// The dialog's title.
extern const QString kBrowseForFolderTitle;

// The user interface installs the dialog: (title, initial folder) → the chosen
// folder, or nothing when cancelled. Returns the hook it replaces.
using FolderBrowserHook = std::function<std::optional<QString>(const QString& title, const QString& initialFolder)>;
FolderBrowserHook SetFolderBrowserHook(FolderBrowserHook hook);

// Asks for a folder, starting at `initialFolder` when it is not empty. Returns
// kBrowseFolderChosen with the folder in `path` (any length), or
// kBrowseFolderCancelled with `path` untouched when the dialog was cancelled,
// returned no folder, or no dialog is installed.
int BrowseForFolder(const QString& initialFolder, QString& path);

// ---------------------------------------------------------------------------
// Further instances

// Starts another instance of this program, detached. `argument`, when not empty (a
// file path or a switch such as "/NewFile"), is passed as one argument, whatever
// blanks or quotes it holds; no shell is involved. TRUE when the process started.
bool StartNewInstance(const QString& argument = QString());

// What actually starts a process: (program, arguments) → started. Tests install
// one that records instead of starting. Returns the launcher it replaces; an empty
// launcher restores the real one.
using InstanceLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;
InstanceLauncher SetInstanceLauncher(InstanceLauncher launcher);

// ---------------------------------------------------------------------------
// Messages (all through CurrentHost())

// Message box of string-table text `id`, error icon.
void ShowErrorMessage(int id);
// Error box of the prefix followed directly by the system's text for an errno value.
void ShowSystemErrorMessage(const QString& prefix, int errorCode);
// The system's text for an errno value.
QString FormatSystemErrorText(int errorCode);
// Message box (OK, no icon) of the printf-formatted text ("%s" takes UTF-8), cut at
// 511 characters. Returns the button chosen.
int MessageBoxFormat(const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);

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

// ---------------------------------------------------------------------------
// Trace log
//
// Lines go to KvAppPaths::LogPath() only while KvAppPaths::LoggingOn(); the file is
// never created here (start-up creates it), so a missing file takes nothing and
// reports nothing.

// Appends "ファイル：<file> 行：<line> " + (function + "() " when given) + message + "\n".
void WriteTraceLog(const char* sourceFile, int line, const QString& message, const char* function = nullptr);
// Appends the printf-formatted text, cut at 511 characters; no line end is added.
void WriteLogFormat(const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
// Debug output kept in the code for its text; does nothing.
inline void DebugTraceStub(const QString& text) { (void)text; }

// A trace line from the calling place.
#define KV_TRACE_LOG(message) WriteTraceLog(__FILE__, __LINE__, (message), __func__)
