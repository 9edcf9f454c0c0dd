#pragma once
// The character-list text file: every character the font has, as one run of text
// with no separators, for the character table's text-file mode and for other tools.
// In Unicode order it is UTF-16 little-endian with its byte-order mark (characters
// above U+FFFF as surrogate pairs, variation sequences as base + selector); in
// Shift-JIS order each code is one byte up to 0xFF, else two bytes high first.

#include <cstdint>
#include <vector>

class CKanvelDoc;

struct KvCharListOptions {
    int32_t codeKind = 1;          // 3 Unicode order, anything else Shift-JIS order
    bool existGlyphOnly = false;   // only characters whose glyph has an outline
    bool withIVS = false;          // variation sequences too (Unicode order only)
};

// The file's bytes. Only characters are written: code points that are surrogates
// themselves are left out, so the text is always valid UTF-16.
std::vector<uint8_t> BuildCharListText(const CKanvelDoc& doc, const KvCharListOptions& options);
