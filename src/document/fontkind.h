#pragma once
// The kinds of font the document tells apart (CKanvelDoc::m_nFontKind). The kind
// decides how a character code is read, which template a new font starts from and
// which name records a save writes; it is found from the font's Windows cmap record
// and the characters it maps.

#include <cstdint>

inline constexpr int32_t kFontKindJapanese = 0;   // Japanese or Unicode: Shift-JIS codes read through code page 932
inline constexpr int32_t kFontKindWestern = 1;    // Western: one-byte codes of code page 1252
inline constexpr int32_t kFontKindSymbol = 2;     // symbol: one-byte codes 0x20..0xFF, mapped at U+F020..U+F0FF
