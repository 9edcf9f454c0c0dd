#pragma once
// The folder dialog, which the user interface installs as a hook.

#include <QString>

#include <functional>
#include <optional>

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
