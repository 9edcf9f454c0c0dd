#pragma once
// Folder trees: copied, deleted and searched for files.
//
// Folder walks never follow a symbolic link: a link met inside a tree is copied or
// removed as a link, never entered, so a link to a folder elsewhere cannot make a
// copy read, or a delete remove, anything outside the tree. Paths compare
// case-sensitively after canonicalisation.

#include <QString>
#include <QStringList>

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
