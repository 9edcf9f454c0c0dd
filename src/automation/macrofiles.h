#pragma once
// The macro folder as the macro dialog lists it, the paths of its macros and the
// reading of a macro's text; no widget.

#include <QString>

#include <cstdint>
#include <vector>

enum class KvMacroKind { VBScript = 0, JScript = 1 };

struct KvMacroEntry {
    QString name;       // the file name without its extension
    KvMacroKind kind;
    QString fileName;   // the real file name in the folder (extension in its own case)
    // What the macro list shows: the name, or the file name where the name alone
    // would not tell this macro from another (one name in both languages).
    QString label;
};

// Every "*.vbs" file (VBScript), then every "*.js" file (JScript) of the folder, the
// extension matched in any letter case; folders are left out. Sorted by name.
std::vector<KvMacroEntry> CollectMacroFiles(const QString& folder);

// The entry a typed name stands for, letter case ignored: the one listed under it, else
// the one of that file name, else the one of that name (the VBScript one when both
// kinds share it); null when none.
const KvMacroEntry* FindMacro(const std::vector<KvMacroEntry>& entries, const QString& name);

// Whether a typed name can be a macro file's name: not empty, no separator, no "..".
bool IsSafeMacroName(const QString& name);

// The folder joined with a file name by one separator.
QString JoinMacroPath(const QString& folder, const QString& fileName);

// The extension of a new macro of that kind.
QString MacroExtension(KvMacroKind kind);

// A macro's text from its bytes: UTF-8 when the bytes start with its mark or are
// valid UTF-8, else code page 932; the text ends at the first zero byte.
QString DecodeMacroText(const QByteArray& bytes);

// The most a macro's text may take (up to its first zero byte); a longer one is
// refused before more of it is read.
inline constexpr uint64_t kMaxMacroFileBytes = uint64_t(64) << 20;

// Reads a macro file up to its first zero byte, and no further. False with the
// message to show: "%sのオープンに失敗しました" with the path (and the cause, when
// the path names no file or the file is too large), or "マクロは空です".
bool ReadMacroFile(const QString& path, QString& text, QString& message);

// Whether a macro at this path is VBScript (extension ".vbs" in any case).
bool IsVBScriptPath(const QString& path);
