#pragma once
// The temporary installation of fonts.
//
// A font is installed temporarily so that other programs and this program's own text
// output can use it until it is removed: a copy goes into the user's font folder
// ($XDG_DATA_HOME/fonts) under a fresh name, this process's font configuration adds
// it at once, the program's own font database adds it through the hook the user
// interface installs, and the font configuration's cache of that folder is brought
// up to date (`fc-cache FOLDER`, started with an argument list) so that other
// programs see it at their next look. Removing reverses each step.

#include <QString>

#include <functional>

// The user's font folder, where temporary copies are installed; empty when the
// folder cannot be told.
[[nodiscard]] QString TemporaryFontFolder();

// Creates a new file "Temp<hex>.ttf" (a random 64-bit number) in the user's font
// folder, exclusively with mode 0600, creating the folder when needed. Returns the
// open descriptor (the caller writes and closes it) and sets path; -1 with an empty
// path on failure, errno kept.
int CreateTemporaryFontFile(QString& path);

// How the program's own font database (the user interface's) takes and gives back a
// font file: add returns an id (negative on failure), remove takes that id. The user
// interface installs QFontDatabase's addApplicationFont and removeApplicationFont
// at start-up; without hooks only the font configuration is told.
struct KvApplicationFontHooks {
    std::function<int(const QString& path)> add;
    std::function<bool(int id)> remove;
};
// Installs the hooks; returns the previous ones.
KvApplicationFontHooks SetApplicationFontHooks(KvApplicationFontHooks hooks);

// How the font configuration's cache of a folder is refreshed for other programs:
// by default `fc-cache FOLDER`, waited for (a missing program is ignored: others then
// see the change at their next scan). Tests install one that records. Returns the
// one it replaces; an empty function restores the default.
using KvFontCacheRefresher = std::function<void(const QString& folder)>;
KvFontCacheRefresher SetFontCacheRefresher(KvFontCacheRefresher refresher);
// Refreshes the cache of the folder through the refresher in use.
void RefreshFontCache(const QString& folder);

// Adds a font file for this process (font configuration and the program's font
// database). TRUE when the font configuration took it.
bool AddTemporaryFontResource(const QString& path);
// Makes this process's font configuration forget the copies deleted from the user's
// font folder. Once the configuration has looked at its folders again (as it does by
// itself, on a lookup, when its rescan interval has passed), a copy it finds there is
// an ordinary font to it, which it goes on naming after the file is gone, before a
// newer copy of the same family. When it lists such a file, the configuration is made
// again from the folders as they are, and the fonts this process installed are added
// back. True when it was made again.
bool ForgetDeletedTemporaryFonts();
// Removes a font file added by AddTemporaryFontResource. Nonzero when it was
// installed; 0 when it was not, and 0 after a fault inside the font services,
// with the message "API RemoveFontResourceでエラーが発生しました".
int RemoveFontResourceGuarded(const QString& path);
