#pragma once
// Font information (設定 > フォント情報): the font's name strings, ascent and descent
// as the sheet edits them, which of its fields may be edited, the checks of the name
// page and of the name table dialog, and applying an edited set to the document
// (names, hhea, OS/2, and the vertical metrics shifted by the change of the ascent).
// Plain functions: the sheet and the developer tool share them.

#include "document/kanveldoc.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <span>

using KvNameStrings = std::array<QString, kNameStringCount>;

// What decides which fields may be edited.
struct KvFontInfoFlags {
    int32_t fontKind = 0;             // 0 Japanese or Unicode; else Western or symbol
    bool editable = true;             // the font may be edited and saved
    bool installed = false;           // the opened file is an installed font's file
    bool eudc = false;                // an end-user-defined-character font
    bool protectedLocation = false;   // the installed font's file lies in a protected folder
};
KvFontInfoFlags FontInfoFlagsOf(const CKanvelDoc& doc, bool eudcMode);

enum class KvFieldState { Editable, ReadOnly, Disabled };

// The name page's fields: 1051 full name (Japanese), 1053 full name (English), 1052
// copyright (Japanese), 1054 copyright (English), 1055 version.
inline constexpr std::array<int, 5> kNamePageControls = {1051, 1053, 1052, 1054, 1055};
int NamePageNameIndex(int controlId);
int NamePageMaxChars(int controlId);
KvFieldState NamePageFieldState(int controlId, const KvFontInfoFlags& flags);

// One field of the name table dialog ("書体名詳細").
struct KvNameTableControl {
    int controlId;
    int nameIndex;
    int maxChars;
    bool japaneseColumn;
};
std::span<const KvNameTableControl> NameTableControls();
KvFieldState NameTableFieldState(int controlId, const KvFontInfoFlags& flags);

// A check that failed: the message to show and the field that takes the focus.
struct KvNameCheckFailure {
    int controlId;
    QString message;
};
// The name page's checks, in their order (nothing is checked for a font that is not
// editable, nor a field that is disabled or read-only). Trailing blanks of the five
// fields are trimmed in names first.
std::optional<KvNameCheckFailure> CheckNamePage(KvNameStrings& names, const KvFontInfoFlags& flags);
// The name table dialog's eighteen rules, in their order, after trimming every field.
std::optional<KvNameCheckFailure> CheckNameTable(KvNameStrings& names, const KvFontInfoFlags& flags);
// The same, looking only at the usable fields for which checked(controlId) holds (a
// tool that changes some names checks those).
std::optional<KvNameCheckFailure> CheckNameTable(KvNameStrings& names, const KvFontInfoFlags& flags,
                                                 const std::function<bool(int controlId)>& checked);

// The length of a text in Shift-JIS bytes (a kanji counts 2).
int ShiftJisByteLength(const QString& text);

// What the sheet edits: the strings (all of them; the sheet shows 21), the full names
// last confirmed in the name table dialog, the ascent and descent (descent positive)
// with the pair last confirmed in the metrics dialog, and the Windows pair.
struct KvFontInfoValues {
    KvNameStrings names;
    QString committedFullNameJa;
    QString committedFullNameEn;
    int ascent = 0;
    int descent = 0;
    int committedAscent = 0;
    int committedDescent = 0;
    int winAscent = 0;
    int winDescent = 0;
};
KvFontInfoValues LoadFontInfoValues(const CKanvelDoc& doc);

// The name table dialog's values proposed from the name page: a full name changed on
// the page (not confirmed in the dialog) is proposed as the family, extended family
// (when set), unique identifier, trademark and, in English, PostScript name.
KvNameStrings ProposeNameTable(const KvFontInfoValues& page);

// The metrics dialog's four values as the page opens it, and what its OK gives back.
struct KvMetricsDetail {
    int macAscent = 0;
    int macDescent = 0;
    int winAscent = 0;
    int winDescent = 0;
};
KvMetricsDetail ProposeMetricsDetail(const KvFontInfoValues& page);
void TakeMetricsDetail(KvFontInfoValues& page, const KvMetricsDetail& detail);

// The ranges of the metrics (em = unitsPerEm).
struct KvIntRange {
    int lower;
    int upper;
};
KvIntRange AscentRange(int em);
KvIntRange DescentRange(int em);
KvIntRange MacAscentRange(int em);
KvIntRange WinAscentRange(int em);
KvIntRange WinDescentRange(int em);

// Applies the sheet's values as its OK does. False, with nothing changed, when every
// value equals the document's. Otherwise the names, ascent, descent, hhea and OS/2
// take them; each view state's vertical lines and, with vmtx, every outlined glyph's
// top side bearing move by the change of the ascent (clamped to 16 bits); the
// document counts as modified; the main window is retitled unless in eudcMode.
bool ApplyFontInfo(CKanvelDoc& doc, const KvFontInfoValues& values, bool eudcMode);
