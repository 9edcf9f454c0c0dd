#pragma once
// The settings store: every setting of the program, addressed as in the registry
// key "SOFTWARE\TornvikSystem\Kanvel\14.1.0" of the current user, kept in one INI
// file, $XDG_CONFIG_HOME/TornvikSystem/Kanvel/14.1.0.ini (QSettings' INI format,
// which locks and merges, so several instances can share it).
//
// A section is a group of the file; '\' in a section name nests groups as subkeys
// nest, and an empty section addresses the values of the key itself. Values are
// named by the caller and typed: a DWORD is stored as "dword:" and eight hex digits
// (the notation of registry exports), a string as "sz:" and its text. A value of
// the other type, or one whose text has neither form (a hand-edited or damaged
// file), reads as missing.
//
// Reads return FALSE and leave the output untouched when the value is missing, so
// callers preset their defaults.
//
// The file is found again at every call (the XDG variables are read each time), so
// tests that point XDG_CONFIG_HOME at a temporary folder get a fresh store. It is
// parsed once and kept: this process's writes drop what was kept, and another
// instance's write is seen by the file's identity, size and change times.
//
// Only a regular file is used, directly or through symbolic links, and only one of
// this user and smaller than 16 MB is written; nothing at the path is opened before
// its type is known, so a pipe there never stalls the program. A device, a pipe, a
// folder, a link to one of them or to nothing, or a larger file reads as an empty
// store and is never written; a regular file of another user is read but not
// written. Each such refusal is told once per process in a warning box (from the
// user-interface thread; other threads log it).
// Framework-like state that must survive "delete all settings" (the recent-file
// list) belongs in another file, as it lives outside this key.

#include "platform/exceptions.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

bool RegReadDWORD(const QString& section, const QString& valueName, uint32_t& value);
bool RegReadString(const QString& section, const QString& valueName, QString& value);
// Writing into a missing section creates it. TRUE only when the value was stored.
bool RegWriteDWORD(const QString& section, const QString& valueName, uint32_t value);
bool RegWriteString(const QString& section, const QString& valueName, const QString& value);

// Removes one value. TRUE when it is gone (also when it did not exist).
bool RegDeleteValue(const QString& section, const QString& valueName);
// The names of the values (both types) directly in a section, sorted; FALSE when
// the store cannot be read.
bool RegEnumValueNames(const QString& section, QStringList& names);
// Removes a section with all its values and subsections; an empty section removes
// everything. TRUE when it is gone (also when it did not exist).
bool RegDeleteSection(const QString& section);
// The same, under the name the settings-tree deletion goes by ('\' separates
// subsections).
bool DeleteRegistryTree(const QString& section);
// The whole tree of the program's settings (the "delete all settings" command).
bool DeleteAllSettings();

// The first write of the settings that failed since the last call (a full disk, a
// folder that takes no writing), naming the file; nothing when every write went
// through. The program says it when it ends, as the changed settings are lost.
std::optional<FileException> TakeStoreWriteFailure();
// Notes a failed write of the store or of another settings file kept through
// QSettings (the store's writes note their own), for TakeStoreWriteFailure.
void NoteSettingsWriteFailure(const QString& path);

// Path of the store's INI file; empty when the configuration folder is unknown.
QString SettingsStorePath();

// Whether another INI file of the program (kept through QSettings) may be read, or
// written, by the store's own rules: nothing there, or a regular file below the size
// bound (of this user, to be written). A refusal is told as the store's are.
bool IniFileUsable(const QString& path, bool forWriting);

// Removes the lock file QSettings keeps beside an INI file while it writes it
// (iniPath + ".lock") when its writer died with it in place: nobody holds it and it
// has stood so for a second (waiting out the rest of that second when it is younger).
// QSettings takes a lock for abandoned only once it names a dead process or is half
// a minute old, so a process killed between making the lock and writing its name
// into it would stall every later write, and the next instance's start, that long.
// Called before each write of an INI file.
void ClearAbandonedIniLock(const QString& iniPath);

// The per-user data folder: $XDG_DATA_HOME + "/Tornvik System/Kanvel" (texts 104
// and 128 of the string table), no trailing '/'. Empty when the data folder cannot
// be told or a text is missing: delete-all removes this folder, so it must never
// fall back to the data folder itself or to a relative path.
QString GetAppDataFolder();

// The program ini file, holding diagnostic switches only:
// $XDG_CONFIG_HOME + "/Tornvik System/Kanvel/kanvel.ini" (texts 104 and 57344).
// Empty when the configuration folder is unknown. Nothing is created here.
QString ProgramIniPath();

// An integer of the program ini file (the one fixed at start-up, else the default
// path): the leading decimal number of the key's text, optionally signed. The
// default when the file, the section or the key is missing or the text holds no
// number. Section and key match ignoring case, as private-profile files do.
int GetIniInt(const QString& section, const QString& key, int defaultValue);

// The trace log file: the documents folder + "/" + the application title (text
// 57344) + "ログファイル (内容を確認後、削除してよい）.txt". Empty when the documents
// folder is unknown.
QString TraceLogPath();

// ---------------------------------------------------------------------------
// Settings of the shell, with the defaults that apply when a value is missing.

// A DWORD setting: where it lives and what applies when it is missing.
struct KvDwordSetting {
    QLatin1StringView section;
    QLatin1StringView name;
    uint32_t defaultValue;
};

// The stored value, or the setting's default when it is missing.
uint32_t ReadSettingOrDefault(const KvDwordSetting& setting);

namespace kvsettings {

// Section "Settings".
inline constexpr QLatin1StringView kSectionSettings{"Settings"};
// 1 once the shipped "Data" folder was copied into the per-user data folder.
inline constexpr KvDwordSetting kFirstOperation{kSectionSettings, QLatin1StringView("FirstOperation"), 0};
// Last choice of the EUDC link dialog: 0 link to all fonts, 1 to one chosen font.
inline constexpr KvDwordSetting kGaijiFontKind{kSectionSettings, QLatin1StringView("GaijiFontKind"), 0};
// Em size of a new EUDC font, as an index (see GaijiEmSizeFromIndex).
inline constexpr KvDwordSetting kGaijiEMSquareIndex{kSectionSettings, QLatin1StringView("GaijiEMSquareIndex"), 2};

// Em size for a "GaijiEMSquareIndex" value: 0 → 256, 1 → 512, 2 → 1024, 3 → 2048,
// 4 → 4096, any other value → 1024.
int GaijiEmSizeFromIndex(uint32_t index);

// Section "LinkGaijiDlg" (EUDC link dialog).
inline constexpr QLatin1StringView kSectionLinkGaijiDlg{"LinkGaijiDlg"};
namespace linkgaijidlg {
inline constexpr QLatin1StringView kLinkKind{"LinkKind"};   // written only
inline constexpr QLatin1StringView kColumnWidth1{"ColumnWidth1"};
inline constexpr QLatin1StringView kColumnWidth2{"ColumnWidth2"};
inline constexpr KvDwordSetting kSortColumn{kSectionLinkGaijiDlg, QLatin1StringView("nSortColumn"), 0};   // 0 or 1
inline constexpr KvDwordSetting kSortUpFaceName{kSectionLinkGaijiDlg, QLatin1StringView("bSortUpFaceName"), 1};
inline constexpr KvDwordSetting kSortUpFilePath{kSectionLinkGaijiDlg, QLatin1StringView("bSortUpFilePath"), 0};
inline constexpr QLatin1StringView kCx{"cx"};
inline constexpr QLatin1StringView kCy{"cy"};
} // namespace linkgaijidlg

// Section "InstalledDlg" (installed-font chooser).
inline constexpr QLatin1StringView kSectionInstalledDlg{"InstalledDlg"};
namespace installeddlg {
inline constexpr KvDwordSetting kViewKind{kSectionInstalledDlg, QLatin1StringView("nViewKind"), 1};
inline constexpr KvDwordSetting kDrawSample{kSectionInstalledDlg, QLatin1StringView("bDrawSample"), 0};
inline constexpr KvDwordSetting kLargeValueHeight{kSectionInstalledDlg, QLatin1StringView("bLargeValueHeight"), 0};
inline constexpr QLatin1StringView kColumnWidth1{"ColumnWidth1"};
inline constexpr QLatin1StringView kColumnWidth2{"ColumnWidth2"};
inline constexpr QLatin1StringView kColumnWidth3{"ColumnWidth3"};
inline constexpr QLatin1StringView kColumnWidth4{"ColumnWidth4"};
inline constexpr QLatin1StringView kColumnWidth5{"ColumnWidth5"};
inline constexpr KvDwordSetting kSortColumn{kSectionInstalledDlg, QLatin1StringView("nSortColumn"), 0};   // 0 to 3
inline constexpr KvDwordSetting kSortUpFaceName{kSectionInstalledDlg, QLatin1StringView("bSortUpFaceName"), 1};
inline constexpr KvDwordSetting kSortUpFilePath{kSectionInstalledDlg, QLatin1StringView("bSortUpFilePath"), 0};
inline constexpr KvDwordSetting kSortUpFileSize{kSectionInstalledDlg, QLatin1StringView("bSortUpFileSize"), 0};
inline constexpr KvDwordSetting kSortUpFileTime{kSectionInstalledDlg, QLatin1StringView("bSortUpFileTime"), 0};
inline constexpr QLatin1StringView kCx{"cx"};
inline constexpr QLatin1StringView kCy{"cy"};
} // namespace installeddlg

// The saved placement of each child-frame kind: a string "WindowPos" in each section.
inline constexpr QLatin1StringView kSectionChildFrame{"ChildFrame"};
inline constexpr QLatin1StringView kSectionChildFrameEmbBmp{"ChildFrameEmbBmp"};
inline constexpr QLatin1StringView kSectionChildFrameBmp{"ChildFrameBmp"};
inline constexpr QLatin1StringView kWindowPos{"WindowPos"};

} // namespace kvsettings
