#pragma once
// Where the program keeps its files, and the trace-log switch.
//
// The special folders of the desktop are answered from the XDG folders; the
// log switch and the paths of the program ini and the trace log belong to the
// application object, which fixes them once at start-up through the setters
// below (tests set them the same way). Nothing here caches an XDG folder: every
// question reads the environment again, so a changed XDG_* variable applies at once.

#include <QString>

// Shell folder ids the program asks for, numbered as the desktop's folder ids.
inline constexpr int kCsidlPersonal = 5;         // the user's documents
inline constexpr int kCsidlFonts = 20;           // the user's font folder
inline constexpr int kCsidlAppData = 26;         // per-user application data
inline constexpr int kCsidlCommonAppData = 35;   // application data shared by the program's instances
inline constexpr int kCsidlWindows = 36;         // the system's own software (protected from saving)
inline constexpr int kCsidlProgramFiles = 38;    // where the program is installed

// The path of a special folder, without a trailing '/':
//   5  documents          → the XDG documents folder
//   20 fonts              → $XDG_DATA_HOME/fonts (the user font folder fontconfig reads)
//   26 roaming app data   → $XDG_DATA_HOME
//   35 common app data    → $XDG_CONFIG_HOME
//   36 system folder      → /usr (system software and its fonts)
//   38 program files      → the folder of the running executable
// An unset or relative XDG variable gives its default under $HOME (~/.local/share,
// ~/.config). TRUE with the path; FALSE with an empty path for an unknown id or when
// the folder cannot be told (no absolute $HOME to fall back on). Nothing is created.
bool GetSpecialFolderPath(int csidl, QString& path);

// The state the application object fixes at start-up. Empty paths and logging off
// until it does.
class KvAppPaths {
public:
    // The trace-log switch: on when Shift and Ctrl were held as the program started.
    static bool LoggingOn();
    static void SetLoggingOn(bool on);

    // Full path of the trace log file; empty: no log.
    static QString LogPath();
    static void SetLogPath(const QString& path);

    // Full path of the program ini file; empty: not fixed yet (readers then use the
    // default path of the settings store).
    static QString IniPath();
    static void SetIniPath(const QString& path);
};
